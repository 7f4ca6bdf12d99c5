#include "QtRunnableSea.h"

#include "CSea.h"

QtRunnableSea::QtRunnableSea(CSea *sea, const int &first, const int &last)
    : sea(sea), first(first), last(last)
{
}

void QtRunnableSea::run()
{
    sea->computeRows(first, last);
}
