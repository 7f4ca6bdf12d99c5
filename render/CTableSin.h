/*
 * A sine lookup table that is filled once constructed.
 */
#ifndef CTABLESIN_H
#define CTABLESIN_H

#include "CTable.h"

class CTableSin : public CTable
{
public:
    CTableSin();
    void fill() override;
};

#endif // CTABLESIN_H
