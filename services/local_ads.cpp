#include "services/local_ads.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/render/render_components.h"

ENGINE_COMPONENT(AdOverlay)

namespace services {

namespace {
constexpr int32_t kOverlayLayerOrder = 10000;  // over every layer of the game
constexpr float kOverlayHeight = 720.f;        // the overlay's layer units a screen is high
// The progress bar: its share of the card's width and height, and its colours.
constexpr float kBarWidth = 0.8125f, kBarHeight = 0.0444f;
constexpr engine::Color kBarBack{0.23f, 0.28f, 0.44f, 1}, kBarFill{1, 0.82f, 0.25f, 1};

engine::ObjectRef uiChild(engine::World& w, engine::ObjectRef parent, const char* name, engine::Vec2 anchor,
                          engine::Vec2 offset, engine::Vec2 size) {
    engine::ObjectRef o = w.create(name, parent);
    auto& r = o.addComponent<engine::UiRect>();
    r.anchor = anchor;
    r.anchoredPosition = offset;
    r.size = size;
    r.layout();
    return o;
}

void addSprite(engine::ObjectRef o, const char* sprite, engine::Vec2 size, int32_t order,
               engine::Color color = {1, 1, 1, 1}) {
    auto& s = o.addComponent<engine::SpriteRenderer>();
    s.sprite = engine::Sprite::named(sprite);
    s.size = size;
    s.order = order;
    s.color = color;
}

void addText(engine::ObjectRef o, const std::string& text, float size, int32_t order) {
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.size = size;
    t.order = order;
    t.color = {1, 1, 1, 1};
}
}  // namespace

LocalAdsSdk::LocalAdsSdk(engine::World& world, LocalAdsOptions options) : world_(world), options_(options) {}

LocalAdsSdk::~LocalAdsSdk() = default;

void LocalAdsSdk::initialize(const std::string& appId) {
    initialized_ = !appId.empty();
}

void LocalAdsSdk::setRewardHandler(RewardHandler handler) {
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(handler);
}

void LocalAdsSdk::loadAd(const AdRequest&, const std::string& adUnitId) {
    // Without a started SDK or a unit there is nothing to fill: the load fails quietly.
    if (!initialized_ || adUnitId.empty() || loaded_ || loading_) return;
    loading_ = true;
    readyAt_ = world_.realTime() + options_.loadSeconds;
}

bool LocalAdsSdk::isLoaded() {
    if (loading_ && world_.realTime() >= readyAt_) {
        loading_ = false;
        loaded_ = true;
    }
    return loaded_ && !overlay_;
}

void LocalAdsSdk::show() {
    if (!isLoaded()) return;
    loaded_ = false;
    engine::ObjectRef root = world_.create("AdOverlay");
    auto& layer = root.addComponent<engine::ScreenLayer>();
    layer.order = kOverlayLayerOrder;
    // Laid out for a screen 720 units high, so that it looks the same on every screen.
    layer.referenceHeight = kOverlayHeight;
    world_.keepAcrossLoads(root);
    engine::Vec2 pixels = world_.screenSize();
    engine::Vec2 screen{pixels.y > 0 ? pixels.x * kOverlayHeight / pixels.y : kOverlayHeight, kOverlayHeight};
    engine::ObjectRef bg = uiChild(world_, root, "ad_bg", {0.5f, 0.5f}, {0, 0}, screen);
    bg.getComponent<engine::UiRect>()->safeArea = false;  // the backdrop covers the notch too
    bg.getComponent<engine::UiRect>()->layout();
    addSprite(bg, "ads/backdrop", screen, 0);
    float cardW = std::fmin(screen.x * 0.8f, 900.f), cardH = cardW * 9.f / 16.f;
    engine::ObjectRef card = uiChild(world_, root, "ad_card", {0.5f, 0.5f}, {0, screen.y * 0.04f}, {cardW, cardH});
    addSprite(card, "ads/video_card", {cardW, cardH}, 1);
    // The progress of the countdown: a track along the card's foot, and a bar in it that grows
    // from the left as the video plays (square-ended, kept clear of the track's round ends).
    float trackW = cardW * kBarWidth, trackH = cardH * kBarHeight;
    engine::ObjectRef back = uiChild(world_, card, "ad_progress_back", {0.5f, 0.144f}, {0, 0}, {trackW, trackH});
    addSprite(back, "ads/bar_track", {0, 0}, 2, kBarBack);
    engine::ObjectRef fill = uiChild(world_, back, "ad_progress", {0, 0.5f}, {trackH * 0.3f, 0}, {0, trackH * 0.56f});
    fill.getComponent<engine::UiRect>()->pivot = {0, 0.5f};
    addSprite(fill, "ads/bar_fill", {0, 0}, 3, kBarFill);
    fill.getComponent<engine::SpriteRenderer>()->pivot = {0, 0.5f};
    engine::ObjectRef title =
        uiChild(world_, root, "ad_title", {0.5f, 0.5f}, {0, screen.y * 0.04f + cardH * 0.36f}, {cardW, 60});
    addText(title, "Rewarded video", cardH * 0.09f, 2);
    engine::ObjectRef count =
        uiChild(world_, root, "ad_countdown", {0.5f, 0.5f}, {0, -cardH * 0.5f - 10.f}, {cardW, 60});
    addText(count, "", 48, 2);
    engine::ObjectRef close = uiChild(world_, root, "ad_close", {1, 1}, {-72, -72}, {112, 112});
    addSprite(close, "ads/close", {112, 112}, 3);
    auto& ov = root.addComponent<AdOverlay>();
    ov.duration = float(options_.videoSeconds);
    ov.sdk_ = weak_from_this();
    overlay_ = root;
    world_.input().setCaptured(true);
}

void LocalAdsSdk::closed(bool earned) {
    // The input comes back with the next frame, so the closing tap reaches nothing below.
    engine::World* w = &world_;
    world_.mainThread().post([w] { w->input().setCaptured(false); });
    if (!earned) return;
    RewardHandler handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = handler_;
    }
    if (!handler) return;
    // A replayed session delivers the reward at the frame it took effect in when it was recorded.
    if (world_.mainThread().replaying()) return;
        // The reward comes from the SDK's own thread; receivers hand it to their main thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    handler(*this, AdReward{"coins", 1});  // a web build without threads has only this one
#else
    std::thread notifier([this, handler] { handler(*this, AdReward{"coins", 1}); });
    notifier.join();
#endif
}

}  // namespace services

void AdOverlay::onStart() {
    startedAt_ = world().realTime();
}

float AdOverlay::remaining() const {
    double left = double(duration) - (world().realTime() - startedAt_);
    return left > 0 ? float(left) : 0.f;
}

void AdOverlay::onUpdate(float) {
    if (closed_) return;
    float left = remaining();
    if (engine::ObjectRef t = object().findChild("ad_countdown")) {
        if (auto* text = t.getComponent<engine::Text>())
            text->text = left > 0 ? "Reward in " + std::to_string(int(std::ceil(left))) : "Reward earned - close";
    }
    showProgress(duration > 0 ? 1.f - left / duration : 1.f);
    const engine::Input& in = world().input();
    bool closeTapped = false;
    if (in.rawPointerPressed()) {
        engine::ObjectRef b = object().findChild("ad_close");
        auto* r = b ? b.getComponent<engine::UiRect>() : nullptr;
        closeTapped = r && r->contains(in.pointerPosition());
    }
    if (closeTapped || in.rawKeyPressed(engine::Key::Escape)) close();
}

void AdOverlay::showProgress(float share) {
    engine::ObjectRef card = object().findChild("ad_card");
    engine::ObjectRef back = card ? card.findChild("ad_progress_back") : engine::ObjectRef{};
    engine::ObjectRef fill = back ? back.findChild("ad_progress") : engine::ObjectRef{};
    auto* full = back ? back.getComponent<engine::UiRect>() : nullptr;
    auto* bar = fill ? fill.getComponent<engine::UiRect>() : nullptr;
    if (!full || !bar) return;
    share = share < 0 ? 0 : (share > 1 ? 1 : share);
    bar->size.x = (full->size.x - 2.f * bar->anchoredPosition.x) * share;
    bar->layout();
    // An empty bar draws nothing rather than a sliver of its round ends.
    if (auto* s = fill.getComponent<engine::SpriteRenderer>()) s->color.a = share > 0 ? 1.f : 0.f;
}

void AdOverlay::close() {
    if (closed_) return;
    closed_ = true;
    bool earned = remaining() <= 0;
    object().remove();
    if (auto sdk = sdk_.lock()) sdk->closed(earned);
}

void AdOverlay::onRemove() {
    // Taken away without a close (the app ending): give the input back, no reward.
    if (!closed_) {
        closed_ = true;
        if (auto sdk = sdk_.lock()) sdk->closed(false);
    }
}
