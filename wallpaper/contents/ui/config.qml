import QtQuick 2.15
import QtQuick.Controls 2.15
import org.kde.kirigami 2.5 as Kirigami

// The wallpaper's settings page: how many frames a second the sea draws, and whether it
// pauses on battery. A form, as Plasma's settings dialog lays out its own pages; the dialog
// lines its own form (the wallpaper type) up with it through `formLayout`.
Kirigami.FormLayout {
    id: page

    // Read and written by the settings dialog.
    property alias cfg_FrameRate: frameRate.value
    property alias cfg_PauseOnBattery: pauseOnBattery.checked
    property alias formLayout: page

    SpinBox {
        id: frameRate
        objectName: "frameRate"
        Kirigami.FormData.label: "Frames per second:"
        from: 1
        to: 40
        editable: true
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
