#ifndef DIALOGENDING_H
#define DIALOGENDING_H

class QAbstractButton;
class QDialog;

// The two ways a person ends a dialog, as QTest rows "useOk" (bool): OK clicked, or Escape
// pressed in the active dialog.
class DialogEnding
{
public:
    static void addRows();
    // Ends `dialog` the row's way; false when it never became the active window for the key.
    static bool end(QDialog &dialog, QAbstractButton *ok, bool useOk);
};

#endif // DIALOGENDING_H
