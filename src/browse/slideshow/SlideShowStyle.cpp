/*
 * Keeps the transition effect table and the slide-show settings. Effects are drawn at random
 * without repeats until every enabled one has been used, and the three settings go to and from the
 * SlideShow section of the registry control.
 */
#include "browse/slideshow/SlideShowStyle.h"

#include "settings/VxRegistryControl.h"

namespace kx::browse {

namespace {
const QString kSection = QStringLiteral("SlideShow");
}

TSlideShowStyle::TSlideShowStyle() : random_(std::random_device{}())
{
    // Effects 117 and 119 to 122 never take part in slide shows.
    for (int n : {117, 119, 120, 121, 122})
        table_[n].enabled = false;
    // Counted after the exclusions, so enabledCount_ is 145 of the 150.
    for (int n = 1; n <= kTransitionCount; ++n)
        enabledCount_ += table_[n].enabled ? 1 : 0;
}

bool TSlideShowStyle::IsEnabled(int transition) const
{
    return transition >= 1 && transition <= kTransitionCount && table_[transition].enabled;
}

int TSlideShowStyle::NextTransition()
{
    // With transitions off no draw is made and the table stays untouched.
    if (!SlideTransitions)
        return 0;
    std::uniform_int_distribution<int> pick(1, kTransitionCount);
    int r;
    do {
        r = pick(random_);
    } while (!table_[r].enabled || table_[r].used);
    table_[r].used = true;
    // With 145 enabled, the 145th draw clears every used flag, so the next cycle can again pick
    // any enabled effect.
    if (++usedCount_ >= enabledCount_) {
        for (auto& e : table_)
            e.used = false;
        usedCount_ = 0;
    }
    return r;
}

void TSlideShowStyle::LoadSettings(kx::settings::TVxRegistryControl& registry)
{
    SlideTransitions = registry.ReadBool(kSection, QStringLiteral("SlideTransitions"), true);
    Delay = registry.ReadInteger(kSection, QStringLiteral("Delay"), 2000);
    Speed = registry.ReadInteger(kSection, QStringLiteral("Speed"), 40);
}

void TSlideShowStyle::SaveSettings(kx::settings::TVxRegistryControl& registry) const
{
    registry.WriteBool(kSection, QStringLiteral("SlideTransitions"), SlideTransitions);
    registry.WriteInteger(kSection, QStringLiteral("Delay"), Delay);
    registry.WriteInteger(kSection, QStringLiteral("Speed"), Speed);
}

} // namespace kx::browse
