/*
 * Saves each text's opacity at start, sets the opacities to 0 while the time scale is 0 and
 * restores them afterwards, and removes the banner object once its slide is over.
 */
#include "battle/enemies/level_banner_keeper.h"

#include "battle/enemies/text_newlevel.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(LevelBannerKeeper)

namespace {
// The banner's own text first, then its backing texts.
template <class F>
void eachText(engine::ObjectRef banner, F&& f) {
    size_t i = 0;
    if (auto* t = banner.getComponent<engine::Text>()) f(*t, i++);
    for (engine::ObjectRef c : banner.children())
        if (auto* t = c.getComponent<engine::Text>()) f(*t, i++);
}
}  // namespace

void LevelBannerKeeper::onStart() {
    eachText(object(), [&](engine::Text& t, size_t) { alphas_.push_back(t.color.a); });
}

void LevelBannerKeeper::show(bool visible) {
    eachText(object(), [&](engine::Text& t, size_t i) {
        if (i < alphas_.size()) t.color.a = visible ? alphas_[i] : 0.f;
    });
    hidden_ = !visible;
}

void LevelBannerKeeper::onUpdate(float) {
    auto* banner = object().getComponent<text_newlevel>();
    // a and b default to 0 and get their ends in text_newlevel's onStart; without b > a, a banner
    // at local x 0 or more could be removed before it slid.
    if (banner && banner->b > banner->a && object().localPosition().x >= banner->b) {
        object().remove();
        return;
    }
    bool frozen = world().timeScale() == 0.f;
    if (frozen != hidden_) show(!frozen);
}
