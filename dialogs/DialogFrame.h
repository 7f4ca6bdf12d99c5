#ifndef DIALOGFRAME_H
#define DIALOGFRAME_H

class QDialog;
class QDialogButtonBox;
class QWidget;

// Both dialogs end alike: an OK button that closes, the content above the buttons, and a
// fixed size taken from the layout.
class DialogFrame
{
public:
    static void finish(QDialog *dialog, QWidget *content, QDialogButtonBox *buttonBox);
};

#endif // DIALOGFRAME_H
