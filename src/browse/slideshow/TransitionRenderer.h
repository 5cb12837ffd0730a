#pragma once
#include "browse/slideshow/TransitionCatalogue.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace kx::slideshow {

// Draws the frames of one transition from the old picture to the new one. Both pictures cover
// the player's whole rectangle; a new picture of another size is centred on black first.
// Mask effects compute, once per transition, the moment at which each pixel turns from old to
// new, so each step is one pass that picks every pixel from one of the two pictures.
// Progress 0 gives exactly the old picture and progress 1 exactly the new one.
class TTransitionRenderer {
public:
    void Begin(const QImage& from, const QImage& to, int effectNumber);
    // The frame at progress 0..1 (clamped); stays valid until the next call.
    const QImage& Frame(double progress);
    QSize Size() const { return from_.size(); }
    const Effect& CurrentEffect() const { return effect_; }
    static bool UsesMask(EffectFamily family);

private:
    void BuildMask();
    void RenderMask(double progress);
    void RenderBlend(double progress);
    void RenderDrawn(double progress);

    QImage from_, to_, frame_;
    Effect effect_;
    std::vector<uint16_t> order_;  // per pixel: the new picture shows once the threshold passes it
};

// One frame of effect `effectNumber` at `progress`, without keeping anything between calls.
QImage RenderTransition(const QImage& from, const QImage& to, int effectNumber, double progress);

} // namespace kx::slideshow
