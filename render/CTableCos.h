/*
 * A cosine lookup table that is filled once constructed.
 */
#ifndef CTABLECOS_H
#define CTABLECOS_H

#include "CTable.h"

class CTableCos : public CTable
{
public:
    CTableCos();
    void fill() override;
};

#endif // CTABLECOS_H
