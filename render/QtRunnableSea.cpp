/*
 * Computes one band of sea rows between CHandOff's take and give, in that order.
 */
#include "QtRunnableSea.h"

#include "CHandOff.h"
#include "CSea.h"

QtRunnableSea::QtRunnableSea(CSea *sea, const int &first, const int &last)
    : sea(sea)
    , first(first)
    , last(last)
{
}

void QtRunnableSea::run()
{
    CHandOff::take(this);
    sea->computeRows(first, last);
    CHandOff::give(sea);
}
