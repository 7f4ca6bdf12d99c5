#ifndef QTDIALOGSETTINGS_H
#define QTDIALOGSETTINGS_H

#include <QDialog>

class QtVantrel;

// The configuration window: a live preview of the sea, OK and "About...". There is nothing
// to configure; the preview shows what the saver will look like.
class QtDialogSettings : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogSettings(QWidget *parent = nullptr);
    ~QtDialogSettings() override;

private slots:
    void slotPushButtonAbout();

private:
    // Not owned: the view belongs to its group box, which belongs to the dialog.
    QtVantrel *preview;
};

#endif // QTDIALOGSETTINGS_H
