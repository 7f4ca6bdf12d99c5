#include "CTable.h"

CTable::CTable()
    : size(5000)
    , pi(3.141592653589793)
    , scale(795.7747154594767)
{
}

CTable::~CTable() = default;

void CTable::sampleFunction(double (*fn)(double))
{
    const double step = 2.0 * pi / size;
    table.resize(size);
    for (int i = 0; i < size; ++i)
        table[i] = fn(i * step);
}
