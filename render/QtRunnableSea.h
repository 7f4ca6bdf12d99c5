#ifndef QTRUNNABLESEA_H
#define QTRUNNABLESEA_H

#include <QRunnable>

class CSea;

// Computes one band of the sea's rows on a worker thread.
class QtRunnableSea : public QRunnable
{
public:
    QtRunnableSea(CSea *sea, const int &first, const int &last);
    void run() override;

private:
    CSea *sea;
    int first;
    int last;
};

#endif // QTRUNNABLESEA_H
