#ifndef QTDIALOGABOUT_H
#define QTDIALOGABOUT_H

#include <QDialog>

// Who made the saver, where to read how the sea works, and where to write to.
class QtDialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogAbout(QWidget *parent = nullptr);
    ~QtDialogAbout() override;
};

#endif // QTDIALOGABOUT_H
