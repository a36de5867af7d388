/*
 * Connectivity state is turned into widgets here in two ways. The banner subscribes to its
 * controller, and each state goes through bannerContentFor() into render(), which fills the child
 * widgets, stores the tone and visibility that paintEvent() reads, and starts the height slide.
 * The overlay watches the banner's resize events and gives the content whatever height the strip
 * leaves. The diagnostics sheet subscribes in the same way but rebuilds its whole page for each
 * state. Controller and style are held by reference, so both must outlive these widgets.
 */
#include "app/core/widgets/network_status_banner.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {

// How strongly the strip is tinted with its tone.
constexpr double kStripTint = 0.16;

// Builds a style sheet colour with the alpha as a fraction: red at 0.50 becomes
// "rgba(255,0,0,0.5)".
QString networkStatusBannerRgba(const QColor& c, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Flapping is tested first, so an unstable connection shows its own sign whatever its tone. A tone
// outside the three cases gives an empty icon.
QString iconFor(const BannerContent& c) {
  if (c.flapping) return QStringLiteral("\u2248");  // unstable
  switch (c.tone) {
    case BannerTone::success: return QStringLiteral("\u2713");
    case BannerTone::warning: return QStringLiteral("\u21BB");
    case BannerTone::error: return QStringLiteral("\u26A0");
  }
  return {};
}

}  // namespace

// Builds the child widgets first and subscribes last, because render() writes to all of them and
// hands animation_ to the slide.
NetworkStatusBanner::NetworkStatusBanner(ConnectivityController& controller, Language language,
                                         const AppThemeStyle& style, NetworkBannerActions actions, QWidget* parent)
    : QWidget(parent), controller_(controller), language_(language), style_(style), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("networkStatusBanner"));
  // paintEvent() draws the whole background itself, so no style sheet background is wanted under
  // it.
  setAttribute(Qt::WA_StyledBackground, false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 10, 0);
  row->setSpacing(10);

  messageArea_ = new QWidget(this);
  messageArea_->setObjectName(QStringLiteral("bannerMessageArea"));
  messageArea_->setCursor(Qt::PointingHandCursor);
  // The icon and badge are plain labels that ignore the mouse, so a click on them travels up to
  // this area, where the filter sees it. One filter therefore serves the whole message part.
  messageArea_->installEventFilter(this);
  auto* messageRow = new QHBoxLayout(messageArea_);
  messageRow->setContentsMargins(0, 0, 0, 0);
  messageRow->setSpacing(8);
  icon_ = new QLabel(messageArea_);
  icon_->setObjectName(QStringLiteral("bannerIcon"));
  message_ = new ElidedLabel(messageArea_);
  message_->setObjectName(QStringLiteral("bannerMessage"));
  badge_ = new QLabel(messageArea_);
  badge_->setObjectName(QStringLiteral("bannerBadge"));
  messageRow->addWidget(icon_);
  // The message takes the room the badge and the actions leave, and no more.
  messageRow->addWidget(message_, 1);
  // The badge sits beside the message, as small as its text.
  messageRow->addWidget(badge_, 0, Qt::AlignVCenter);
  row->addWidget(messageArea_, 1);

  checkStatus_ = new QPushButton(this);
  checkStatus_->setObjectName(QStringLiteral("bannerCheckStatus"));
  checkStatus_->setFlat(true);
  retry_ = new QPushButton(this);
  retry_->setObjectName(QStringLiteral("bannerRetry"));
  retry_->setFlat(true);
  row->addWidget(checkStatus_);
  row->addWidget(retry_);
  QObject::connect(checkStatus_, &QPushButton::clicked, this, [this] {
    // Either action may be left empty by the owner. Calling an empty std::function throws, hence
    // the test here and in eventFilter().
    if (actions_.openStatusPage) actions_.openStatusPage();
  });
  // Always enabled: a second press while a retry runs starts another one.
  QObject::connect(retry_, &QPushButton::clicked, this, [this] { controller_.forceRetry(); });

  animation_ = stripHeightAnimation(this, kAnimationMs);
  subscription_ = controller_.onStateChanged().listen([this](const ConnectivityState& s) { render(s); });
  // Draws the state already in force, so the banner is right before the first change is reported.
  render(controller_.state());
}

// Success and error follow the palette, while warning is a fixed orange in every palette. An
// unknown tone gives an invalid QColor.
QColor NetworkStatusBanner::toneColor(BannerTone tone) const {
  switch (tone) {
    case BannerTone::success: return toQColor(style_.success);
    case BannerTone::warning: return toQColor(kReconnectingOrange);
    case BannerTone::error: return toQColor(style_.error);
  }
  return {};
}

// Renders the current state again, since a language change brings no connectivity event of its
// own.
void NetworkStatusBanner::setLanguage(Language language) {
  language_ = language;
  render(controller_.state());
}

// Brings every child in line with one state and can be run again at any time with the same result.
// When the state is not visible, only the button texts, shown_ and the target height change:
// tone_, message and badge keep their last values while the strip closes.
void NetworkStatusBanner::render(const ConnectivityState& state) {
  checkStatus_->setText(qs("\u2197 " + BannerTexts::checkStatus(language_)));
  retry_->setText(qs("\u21BB " + BannerTexts::retry(language_)));
  const BannerContent c = bannerContentFor(state, language_);
  const bool wasShown = shown_;
  shown_ = c.visible;
  if (c.visible) {
    tone_ = c.tone;
    // The tone, lightened where it would read under 4.5:1 on the strip it tints.
    const Argb tone = toneColor(c.tone).rgba();
    const QColor color = toQColor(readableOn(tone, blend(tone, kStripTint, style_.surface), 4.5));
    const QString text = QStringLiteral("color: %1; font-weight: 600;").arg(color.name());
    icon_->setText(iconFor(c));
    icon_->setStyleSheet(text);
    message_->setFullText(qs(c.message));
    message_->setStyleSheet(text);
    // The badge is hidden as well as left unset when there is no text, otherwise one from an
    // earlier state would stay on the strip.
    badge_->setVisible(c.positionsBadge.has_value());
    if (c.positionsBadge) {
      const QColor err = toQColor(style_.error);
      badge_->setText(qs("\u26A0 " + *c.positionsBadge));
      badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 6px; "
                                           "padding: 1px 6px; font-size: 11px;")
                                .arg(err.name(), networkStatusBannerRgba(err, 0.20), networkStatusBannerRgba(err, 0.50)));
    }
    for (QPushButton* b : {checkStatus_, retry_}) {
      b->setVisible(c.showActions);
      // Flat on the strip: the status colour reads on the strip's own tint, not on a button fill.
      b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 600;"
                                      " padding: 4px 6px; }")
                           .arg(color.name()));
    }
  }
  const int target = c.visible ? kStripHeight : 0;
  // Comparing the maximum height as well catches a strip that has the right visibility but not yet
  // the right size. With the strip shown and settled at 40, a new visible state starts no slide;
  // if it arrives while the maximum is still 25, the slide to 40 is asked for again.
  if (wasShown != shown_ || maximumHeight() != target) {
    slideStripTo(animation_, this, target);
  }
  // A new state may come with new content behind the strip.
  backdropCache_.invalidate();
  // Needed even without a slide: a change of tone alone does not resize the strip, and
  // paintEvent() must pick up the new tone_.
  update();
}

// Paints from the bottom up: base or backdrop, translucent tint, then the edge line. The tint has
// to come after the base, as it only colours what is already there: at 0.16, a channel of 255 over
// a base of 0 gives about 41.
void NetworkStatusBanner::paintEvent(QPaintEvent*) {
  if (!shown_ || height() == 0) return;
  QPainter p(this);
  QColor fill = toneColor(tone_);
  QColor line = fill;
  fill.setAlphaF(kStripTint);
  line.setAlphaF(0.35);
  // The strip lies over the content: the content shows through, blurred; without it an opaque base
  // keeps the text readable.
  const QImage& backdrop = backdropCache_.get(this, backdrop_);
  if (backdrop.isNull()) {
    p.fillRect(rect(), toQColor(style_.surface));
  } else {
    p.drawImage(QPoint(0, 0), backdrop);
  }
  p.fillRect(rect(), fill);
  // The last pixel row inside the strip: y is 39 at the full height of 40.
  p.fillRect(QRect(0, height() - 1, width(), 1), line);
}

// Opens the diagnostics on release of a mouse button over the message area. Returning true ends
// the handling of that event there; everything else goes on to QWidget.
bool NetworkStatusBanner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == messageArea_ && event->type() == QEvent::MouseButtonRelease) {
    if (actions_.openDiagnostics) actions_.openDiagnostics();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Takes the content as its child, and puts an empty widget in place of a null one so that place()
// needs no test. The banner is created after the content is adopted, which stacks it above.
NetworkStatusOverlay::NetworkStatusOverlay(QWidget* content, ConnectivityController& controller, Language language,
                                           const AppThemeStyle& style, NetworkBannerActions actions, QWidget* parent)
    : QWidget(parent), content_(content ? content : new QWidget()) {
  setObjectName(QStringLiteral("networkStatusOverlay"));
  content_->setParent(this);
  banner_ = new NetworkStatusBanner(controller, language, style, std::move(actions), this);
  // Every step of the strip's slide moves the content with it.
  banner_->installEventFilter(this);
}

void NetworkStatusOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// The event is only observed and still reaches the banner. place() may resize the banner and so
// come back here, but the second pass sets the same size, which sends no further resize event, and
// the recursion ends.
bool NetworkStatusOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == banner_ && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void NetworkStatusOverlay::place() {
  // The strip's animated maximum height bounds this geometry.
  banner_->setGeometry(0, 0, width(), NetworkStatusBanner::kStripHeight);
  // Qt limits the geometry just set to the maximum height, so the real height must be read back.
  // In an overlay 600 high with a maximum of 25, the content starts at 25 and gets 575. The lower
  // bound of 0 covers an overlay shorter than the strip.
  const int top = banner_->height();
  content_->setGeometry(0, top, width(), std::max(0, height() - top));
}

NetworkDiagnosticsSheet::NetworkDiagnosticsSheet(ConnectivityController& controller, Language language,
                                                 const AppThemeStyle& style, QWidget* parent)
    : QDialog(parent), controller_(controller), language_(language), style_(style) {
  setObjectName(QStringLiteral("networkDiagnosticsSheet"));
  setModal(true);
  // The selector names the dialog, so the border and background do not spread to its children.
  setStyleSheet(QStringLiteral("QDialog#networkDiagnosticsSheet { background: %1; border: 1.5px solid %2; "
                               "border-top-left-radius: 20px; border-top-right-radius: 20px; }")
                    .arg(toQColor(style_.surfaceContainerHigh).name(), toQColor(style_.borderSecondary).name()));
  outer_ = new QVBoxLayout(this);
  // outer_ must exist before this point, since render() adds the page to it.
  subscription_ = controller_.onStateChanged().listen([this](const ConnectivityState&) { render(); });
  render();
}

// Replaces the whole page rather than updating it, so no widget pointer from an earlier page may
// be kept. Times are worked out against the moment of the call and stand still until the next
// state.
void NetworkDiagnosticsSheet::render() {
  // The old rows may be running the click that led here: they leave the sheet now and are deleted
  // later.
  if (page_) {
    // Hidden before it loses its parent, because a widget without a parent counts as a window.
    page_->hide();
    page_->setParent(nullptr);
    page_->deleteLater();
  }
  page_ = new QWidget(this);
  outer_->addWidget(page_);
  body_ = new QVBoxLayout(page_);
  const DiagnosticsContent d = diagnosticsContentFor(controller_.state(), controller_.service(),
                                                     controller_.health().isHealthy(), DateTime::now(), language_);
  const QColor orange = toQColor(kReconnectingOrange);
  // Any tone other than success or error takes the orange.
  const QColor dot = d.dot == BannerTone::success ? toQColor(style_.success)
                     : d.dot == BannerTone::error ? toQColor(style_.error)
                                                  : orange;
  auto* header = new QWidget(page_);
  auto* headerRow = new QHBoxLayout(header);
  auto* dotLabel = new QLabel(QStringLiteral("\u25CF"), header);
  dotLabel->setObjectName(QStringLiteral("diagnosticsDot"));
  dotLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dot.name()));
  // The colour is also kept as a property, readable without parsing the style sheet.
  dotLabel->setProperty("dotColor", dot);
  auto* title = new QLabel(qs(d.title), header);
  title->setObjectName(QStringLiteral("diagnosticsTitle"));
  auto* close = new QPushButton(QStringLiteral("\u2715"), header);
  close->setObjectName(QStringLiteral("diagnosticsClose"));
  close->setFlat(true);
  QObject::connect(close, &QPushButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(dotLabel);
  headerRow->addWidget(title, 1);
  headerRow->addWidget(close);
  body_->addWidget(header);
  int index = 0;
  for (const auto& r : d.rows) {
    auto* row = new QWidget(page_);
    auto* h = new QHBoxLayout(row);
    auto* label = new QLabel(qs(r.label), row);
    auto* value = new QLabel(qs(r.value), row);
    // The increment happens here, so the label below subtracts one to share the number: the first
    // row gives diagnosticsValue0 and diagnosticsLabel0.
    value->setObjectName(QStringLiteral("diagnosticsValue%1").arg(index++));
    label->setObjectName(QStringLiteral("diagnosticsLabel%1").arg(index - 1));
    h->addWidget(label, 1);
    h->addWidget(value);
    body_->addWidget(row);
    auto* divider = new QFrame(page_);
    divider->setFrameShape(QFrame::HLine);
    body_->addWidget(divider);
  }
  // The heading decides for the whole panel. Badge and text are dereferenced without a test of
  // their own, so the content must set all three together.
  if (d.exposureHeading) {
    const QColor err = toQColor(style_.error);
    auto* panel = new QFrame(page_);
    panel->setObjectName(QStringLiteral("diagnosticsExposure"));
    // QLabel derives from QFrame, so a bare QFrame selector would draw this border around each
    // text inside too.
    panel->setStyleSheet(QStringLiteral("QFrame#diagnosticsExposure { background: %1; border: 1px solid %2; "
                                        "border-radius: 8px; }")
                             .arg(networkStatusBannerRgba(err, 0.10), networkStatusBannerRgba(err, 0.30)));
    auto* v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(qs("\u26A0 " + *d.exposureHeading), panel));
    v->addWidget(new QLabel(qs(*d.exposureBadge), panel));
    auto* text = new QLabel(qs(*d.exposureText), panel);
    text->setWordWrap(true);
    v->addWidget(text);
    body_->addWidget(panel);
  }
  auto* force = new QPushButton(qs(d.forceReconnect), page_);
  force->setObjectName(QStringLiteral("diagnosticsForceReconnect"));
  QObject::connect(force, &QPushButton::clicked, this, [this] {
    // The retry can end after the sheet is gone. The callback holds only a weak reference, and
    // testing it first keeps isVisible() from being called on a destroyed sheet. A sheet closed by
    // hand but not yet deleted fails the second test.
    std::weak_ptr<int> alive = alive_;
    // Closes once the retry has finished, if the sheet is still shown.
    controller_.forceRetry([this, alive] {
      if (!alive.expired() && isVisible()) accept();
    });
  });
  auto* exportLog = new QPushButton(qs(d.exportLog), page_);
  exportLog->setObjectName(QStringLiteral("diagnosticsExport"));
  // Copied because d ends with this call, while the click comes later.
  const std::string done = d.exportDone;
  QObject::connect(exportLog, &QPushButton::clicked, this, [this, done] {
    QGuiApplication::clipboard()->setText(qs(controller_.exportIncidentReport()));
    // notice_ is read at the time of the click, so it is the label created below, although the
    // connection is made first.
    notice_->setText(qs(done));
    notice_->setVisible(true);
  });
  body_->addWidget(force);
  body_->addWidget(exportLog);
  // Each new page starts with the notice hidden, so the next state also clears the confirmation of
  // an export.
  notice_ = new QLabel(page_);
  notice_->setObjectName(QStringLiteral("diagnosticsNotice"));
  notice_->setVisible(false);
  notice_->setWordWrap(true);
  body_->addWidget(notice_);
}

}  // namespace zedevid
