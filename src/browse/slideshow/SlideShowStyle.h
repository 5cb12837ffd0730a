#pragma once
#include <array>
#include <random>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::browse {

// How a slide show looks: whether transition effects run, their step delay and how long each
// picture stays. Hands out every usable effect once before any repeats.
class TSlideShowStyle {
public:
    static constexpr int kTransitionCount = 150;

    TSlideShowStyle();

    // A transition number 1..150, or 0 when transitions are off.
    int NextTransition();
    void LoadSettings(kx::settings::TVxRegistryControl& registry);
    void SaveSettings(kx::settings::TVxRegistryControl& registry) const;

    bool IsEnabled(int transition) const;
    int EnabledCount() const { return enabledCount_; }
    int UsedCount() const { return usedCount_; }
    void Seed(unsigned seed) { random_.seed(seed); }

    bool SlideTransitions = true;
    int Speed = 40;     // ms between animation steps of a transition
    int Delay = 2000;   // ms a picture stays after its transition

private:
    struct Entry {
        bool enabled = true;
        bool used = false;
    };
    std::array<Entry, kTransitionCount + 1> table_{};  // index 0 unused
    int enabledCount_ = 0;
    int usedCount_ = 0;
    std::mt19937 random_;
};

} // namespace kx::browse
