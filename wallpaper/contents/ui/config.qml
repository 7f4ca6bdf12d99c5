import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The wallpaper's settings page: how many frames a second the sea draws, and whether it
// pauses on battery.
RowLayout {
    // Read and written by the settings dialog.
    property alias cfg_FrameRate: frameRate.value
    property alias cfg_PauseOnBattery: pauseOnBattery.checked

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
    CheckBox {
        id: pauseOnBattery
        objectName: "pauseOnBattery"
        text: "Pause on battery (not on the lock screen)"
    }
}
