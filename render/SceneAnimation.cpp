#include "SceneAnimation.h"

#include "CSea.h"

namespace {

// Degrees the sea turns, and the sky's texture moves, in one frame.
constexpr double turnPerFrame = 0.03;
constexpr double driftPerFrame = 0.00025;

} // namespace

SceneAnimation::SceneAnimation(QObject *owner)
    : sea(new CSea(owner))
{
}

SceneAnimation::~SceneAnimation() = default;

void SceneAnimation::step()
{
    sea->computeHeights();
    shownAngle = angle;
    shownTexOffset = texOffset;
    angle += turnPerFrame;
    texOffset -= driftPerFrame;
    stepped.fetch_add(1);
}

void SceneAnimation::setAnimation(double rotation, double skyOffset)
{
    angle = rotation;
    texOffset = skyOffset;
}
