#ifndef SCENECAMERA_H
#define SCENECAMERA_H

// Where the scene's parts stand and how it is seen, in world units: the live scene and its
// still picture both draw from these. The eye looks along -x with z up.
struct SceneCamera
{
    // The eye, eyeDistance behind the sea's centre and eyeHeight above the water.
    static constexpr double eyeDistance = 60.0;
    static constexpr double eyeHeight = 12.0;
    // The sky: a quad in the plane x = skyX, 2 * skyHalfWidth across, from skyBottom to skyTop.
    static constexpr double skyX = -45.0;
    static constexpr double skyDistance = eyeDistance - skyX;
    static constexpr double skyHalfWidth = 60.0;
    static constexpr double skyBottom = -20.0;
    static constexpr double skyTop = 100.0;
    // The frustum: its near plane's half-width (the half-height is that times width over
    // height), the near and far planes.
    static constexpr double nearHalfWidth = 0.2;
    static constexpr double nearPlane = 0.4;
    static constexpr double farPlane = 1000000.0;
    // Linear fog from the eye to fogEnd, in orange.
    static constexpr double fogEnd = 125.0;
    static constexpr float fogColour[4] = {1.0f, 0.6f, 0.0f, 0.5f};
    // The water grid's width, which its texture spans once.
    static constexpr double gridSpan = 100.0;
};

#endif // SCENECAMERA_H
