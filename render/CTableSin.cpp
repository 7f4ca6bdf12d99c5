/*
 * Fills the inherited table with one period of sine on construction.
 */
#include "CTableSin.h"

#include <cmath>

CTableSin::CTableSin()
{
    CTableSin::fill();
}

void CTableSin::fill()
{
    sampleFunction([](double a) { return std::sin(a); });
}
