#include "share/ShareUi.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "share/SocialActivities.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.92f};
constexpr glm::vec4 kButton{0.16f, 0.2f, 0.3f, 0.95f};
constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec4 kError{1.0f, 0.55f, 0.45f, 1.0f};

RectTransform* place(GameObject* o, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return rt;
}

Text* text(Scene& scene, GameObject* parent, const char* name, const std::string& content,
           float size, glm::vec2 anchor, glm::vec2 box, glm::vec2 position) {
    GameObject* o = scene.createObject(name, &parent->transform());
    place(o, anchor, box, position);
    auto* t = o->addComponent<Text>();
    t->text = content;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kLabel;
    t->raycastTarget = false;
    return t;
}

Button* button(Scene& scene, GameObject* parent, const char* name, glm::vec2 anchor, glm::vec2 size,
               glm::vec2 position, std::function<void()> onClick) {
    GameObject* o = scene.createObject(name, &parent->transform());
    place(o, anchor, size, position);
    o->addComponent<Image>()->color = kButton;
    auto* b = o->addComponent<Button>();
    b->onClick.addListener(std::move(onClick));
    text(scene, o, "Label", name, 18.0f, {0.5f, 0.5f}, size, {0.0f, 0.0f});
    return b;
}

std::string datedName(const std::tm& local, const char* extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string("Orbiclast ") + stamp + extension;
}

// The name for the local time now.
std::string nameNow(std::string (*name)(const std::tm&)) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return name(local);
}

}  // namespace

std::string ShareDialog::copyName(const std::tm& local) {
    return datedName(local, ".png");
}

std::string ShareDialog::clipName(const std::tm& local) {
    return datedName(local, ".webp");
}

ShareDialog::~ShareDialog() = default;

void ShareNotice::show(const std::string& content, bool failure) {
    text_ = content;
    left_ = kSeconds;
    if (Text* t = line.get()) {
        t->text = content;
        t->color = failure ? kError : kLabel;
    }
    if (GameObject* b = box.get()) b->setActive(true);
}

void ShareNotice::update() {
    if (text_.empty()) return;
    left_ -= Time::unscaledDeltaTime();
    if (left_ <= 0.0f) hide();
}

void ShareNotice::hide() {
    text_.clear();
    if (GameObject* b = box.get()) b->setActive(false);
}

void ShareDialog::update() {
    if (!job_) return;
    if (std::optional<ShareOutcome> outcome = job_->poll()) {
        finishJob(*outcome);
    } else if (Text* line = progress.get()) {
        line->text = job_->progress();
    }
}

float ShareDialog::clipProgress() const {
    return clipEncoding() ? job_->fraction() : 0.0f;
}

void ShareDialog::run(Action action) {
    if (!answer_ || job_) return;
    const std::string name = nameNow(action == Action::Clip ? &clipName : &copyName);
    jobAction_ = action;
    job_ = ShareTargets::current().start(action, request_, name);
    if (job_->recordsScreen()) showLook(false);
    update();  // an action that ended at once answers at once
}

void ShareDialog::finishJob(const ShareOutcome& outcome) {
    job_.reset();  // a clip's ring records again before the answer goes out
    showLook(true);
    if (Text* line = progress.get()) line->text.clear();
    if (!outcome.notice.empty()) {
        if (ShareNotice* n = notice.get()) n->show(outcome.notice, !outcome.worked);
    }
    if (jobAction_ == Action::Clip && outcome.worked) {
        lastClip_ = outcome.file;
        lastClipError_.clear();
    } else if (jobAction_ == Action::Clip) {
        lastClipError_ = outcome.error;
    } else if (jobAction_ == Action::Save && outcome.worked) {
        lastSavedCopy_ = outcome.file;
    }
    finish(outcome.worked, outcome.target, outcome.error);
}

void ShareDialog::showLook(bool shown) {
    if (GameObject* panel = box.get()) panel->setActive(shown);
    if (Image* dim = gameObject().getComponent<Image>()) dim->setEnabled(shown);
}

void ShareDialog::show(const ShareRequest& request, ShareSheet::Answer answer) {
    if (job_) finishJob(job_->settle());  // the action answers the request it was made for
    if (answer_) finish(false, "");
    request_ = request;
    // The path leaves the game (clipboard, opener): relative to our working folder it would
    // name nothing there.
    if (!request_.filePath.empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(request_.filePath, ec);
        if (!ec) request_.filePath = absolute.lexically_normal().string();
    }
    answer_ = std::move(answer);
    gameObject().setActive(true);
    const bool failed = !request.error.empty();
    if (GameObject* row = actions.get()) row->setActive(!failed);
    if (Text* line = message.get()) {
        // The picture's name: the whole path is what "Copy path" is for.
        line->text = failed ? "No picture: " + request.error
                            : std::filesystem::path(request_.filePath).filename().string();
        line->color = failed ? kError : kLabel;
    }
    if (Image* image = thumbnail.get()) {
        image->sprite = nullptr;
        if (!failed) {
            const FileRead file = Files::read(request_.filePath);
            if (file.ok) {
                image->sprite = Texture2D::decodeImage(
                    std::vector<uint8_t>(file.content.begin(), file.content.end()));
            }
        }
        image->setEnabled(image->sprite != nullptr);
    }
}

void ShareDialog::cancel() {
    if (answer_ && !job_) finish(false, "");
}

void ShareDialog::finish(bool worked, const std::string& target, const std::string& failure) {
    lastFailure_ = failure;
    ShareSheet::Answer answer = std::move(answer_);
    answer_ = nullptr;
    gameObject().setActive(false);
    if (Image* image = thumbnail.get()) image->sprite = nullptr;
    if (answer) answer(worked ? ShareResult::Shared : ShareResult::NotShared, worked ? target : "");
}

void DialogShareSheet::open(const ShareRequest& request, Answer answer) {
    if (ShareDialog* dialog = dialog_.get()) {
        dialog->show(request, std::move(answer));
    } else {
        answer(ShareResult::NotShared, "");
    }
}

void ShareCanvasScale::update() {
    if (Canvas* c = canvas.get())
        c->constantScaleFactor = factorFor(Screen::width(), Screen::height());
}

float ShareCanvasScale::factorFor(int width, int height) {
    const float fit = std::min(static_cast<float>(width) / kLayoutSize.x,
                               static_cast<float>(height) / kLayoutSize.y);
    return std::clamp(fit, 1.0f, 3.0f);
}

void buildShareUi(Scene& scene) {
    // A canvas of its own above the game's, so the dialog covers whatever else is shown. Its
    // layout is made for the smallest screen (360 x 640) and grows with larger ones, so its
    // buttons stay at least 52 px high and its labels at least 14 px.
    GameObject* root = scene.createObject("ShareCanvas");
    root->setLayer(Layers::kUi);
    auto* layer = root->addComponent<Canvas>();
    layer->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    layer->constantScaleFactor = ShareCanvasScale::factorFor(Screen::width(), Screen::height());
    layer->sortingOrder = 50;
    root->addComponent<ShareCanvasScale>()->canvas = layer;
    Transform* canvas = &root->transform();

    // The name image: the game's title across the top, only in the captured frame.
    GameObject* name = scene.createObject("NameImage", canvas);
    auto* nameBox = name->addComponent<RectTransform>();
    nameBox->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    nameBox->pivot = {0.5f, 1.0f};
    nameBox->sizeDelta = {-24.0f, 110.0f};
    nameBox->setAnchoredPosition({0.0f, -130.0f});
    auto* banner = name->addComponent<Image>();
    banner->color = {0.02f, 0.02f, 0.06f, 0.78f};
    banner->raycastTarget = false;
    text(scene, name, "Title", "ORBICLAST", 54.0f, {0.5f, 1.0f}, {330.0f, 70.0f}, {0, -4})
        ->color = {1.0f, 0.62f, 0.18f, 1.0f};
    text(scene, name, "Tagline", "planets crater here", 16.0f, {0.5f, 0.0f}, {330.0f, 28.0f},
         {0, 6});
    name->setActive(false);

    auto* social = root->addComponent<SocialActivities>();
    social->nameImage = name;

    // The Share button, top left under the scene mode button; the dialog covers it.
    GameObject* shareObject = scene.createObject("Share", canvas);
    place(shareObject, {0.0f, 1.0f}, {150.0f, 48.0f}, {12.0f, -72.0f});
    shareObject->addComponent<Image>()->color = {0.06f, 0.08f, 0.14f, 0.72f};
    auto* share = shareObject->addComponent<Button>();
    auto* notice = root->addComponent<ShareNotice>();
    // A notice still shown would be in the picture.
    share->onClick.addListener([social, notice] {
        notice->hide();
        social->shareSocial();
    });
    text(scene, shareObject, "Label", "Share", 18.0f, {0.5f, 0.5f}, {150.0f, 48.0f}, {0, 0});

    // The dialog: a dimmed screen that takes every press, a column in the middle.
    GameObject* dialogObject = scene.createObject("ShareDialog", canvas);
    dialogObject->addComponent<RectTransform>()->stretch(0.0f);
    dialogObject->addComponent<Image>()->color = {0.0f, 0.0f, 0.0f, 0.55f};
    auto* dialog = dialogObject->addComponent<ShareDialog>();
    PanelDef def;
    def.name = "Box";
    def.title = "Share your planet";
    def.titleSize = 22.0f;
    def.width = 340.0f;
    def.headerHeight = 60.0f;
    def.closeName = ShareDialog::kCancelButton;
    def.closeFontSize = 18.0f;
    def.leastRows = 0.0f;
    def.color = kPanel;
    def.closeColor = kButton;
    Panel* box = Panel::create(scene, &dialogObject->transform(), def);
    box->onClose = [dialog] { dialog->cancel(); };
    box->gameObject().setActive(true);  // shown and hidden with the dialog
    GameObject* thumb = box->addRow(120.0f);
    dialog->thumbnail = thumb->addComponent<Image>();
    dialog->thumbnail->preserveAspect = true;
    GameObject* messageRow = box->addRow(40.0f);
    dialog->message =
        text(scene, messageRow, "Message", "", 14.0f, {0.5f, 0.5f}, {330.0f, 40.0f}, {0.0f, 0.0f});
    dialog->progress = text(scene, box->addRow(24.0f), "ClipProgress", "", 14.0f, {0.5f, 0.5f},
                            {330.0f, 24.0f}, {0.0f, 0.0f});
    // One button for each action the process offers, from the top.
    std::vector<ShareTargets::Action> offered;
    for (const ShareTargets::Action action : ShareTargets::kActions) {
        if (!ShareTargets::current().label(action).empty()) offered.push_back(action);
    }
    const float height = 60.0f * static_cast<float>(offered.size()) - 8.0f;
    GameObject* column = scene.createObject("Actions", &box->addRow(height)->transform());
    place(column, {0.5f, 0.5f}, {300.0f, height}, {0.0f, 0.0f});
    for (size_t i = 0; i < offered.size(); ++i) {
        const ShareTargets::Action action = offered[i];
        const std::string label = ShareTargets::current().label(action);
        button(scene, column, label.c_str(), {0.5f, 0.0f}, {300, 52},
               {0, height - 52.0f - 60.0f * static_cast<float>(i)},
               [dialog, action] { dialog->run(action); });
    }
    dialog->actions = column;
    dialog->box = &box->gameObject();
    dialogObject->setActive(false);

    // The notice in the middle of the screen, the one place no control takes on any screen
    // shape; it lets presses through.
    GameObject* noticeBox = scene.createObject("ShareNotice", canvas);
    place(noticeBox, {0.5f, 0.5f}, {340.0f, 56.0f}, {0.0f, 0.0f});
    auto* noticeBack = noticeBox->addComponent<Image>();
    noticeBack->color = kPanel;
    noticeBack->raycastTarget = false;
    notice->box = noticeBox;
    notice->line = text(scene, noticeBox, "Line", "", 14.0f, {0.5f, 0.5f}, {330.0f, 52.0f}, {0, 0});
    noticeBox->setActive(false);
    dialog->notice = notice;

    ShareSheet::set(std::make_shared<DialogShareSheet>(dialog));
}

}  // namespace orbiclast
