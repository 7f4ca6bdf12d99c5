/*
 * Fills the inherited table with one period of cosine on construction.
 */
#include "CTableCos.h"

#include <cmath>

CTableCos::CTableCos()
{
    CTableCos::fill();
}

void CTableCos::fill()
{
    sampleFunction([](double a) { return std::cos(a); });
}
