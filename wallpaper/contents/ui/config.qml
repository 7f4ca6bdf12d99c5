import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The wallpaper's settings page: how many frames a second the sea draws.
RowLayout {
    // Read and written by the settings dialog.
    property alias cfg_FrameRate: frameRate.value

    Label {
        text: "Frames per second:"
    }
    SpinBox {
        id: frameRate
        objectName: "frameRate"
        from: 1
        to: 40
    }
    Label {
        text: "Fewer frames use less of the processor."
    }
}
