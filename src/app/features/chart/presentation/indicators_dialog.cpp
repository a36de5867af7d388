/*
 * Draws the modal dialog for browsing, searching, starring and adding chart indicators, from the
 * state of a controller that it owns. Typing and clicks go to the controller, and its change
 * broadcast runs rebuild(), which discards and recreates the filter buttons, the tiles and the
 * detail panel. Adding an indicator also hands the controller's whole list to the apply callback,
 * and tutorial links go through a LinkOpener. A narrow host window switches to a compact layout,
 * where an open detail takes the place of search, filters and list. Because a click can replace
 * the very widget that sent it, old widgets are hidden at once and deleted later.
 */
#include "app/features/chart/presentation/indicators_dialog.h"

#include "app/features/chart/domain/indicator_input_texts.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "domain/core/enum_traits.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace indicators_texts {
// The name is placed by language: "RSI" gives "RSI added to chart" in English but stands
// mid-sentence in Russian. English leaves the switch and shares the last return with any value
// outside the enum, so no path ends without a text. The two functions below work the same way.
std::string addedToChart(std::string_view name, Language language) {
  switch (language) {
    case Language::fr: return std::string(name) + " ajouté au graphique";
    case Language::ru: return "Индикатор " + std::string(name) + " добавлен на график";
    case Language::en: break;
  }
  return std::string(name) + " added to chart";
}
std::string addedToFavorites(std::string_view name, Language language) {
  switch (language) {
    case Language::fr: return std::string(name) + " ajouté aux favoris";
    case Language::ru: return std::string(name) + " добавлен в избранное";
    case Language::en: break;
  }
  return std::string(name) + " added to favorites";
}
std::string removedFromFavorites(std::string_view name, Language language) {
  switch (language) {
    case Language::fr: return std::string(name) + " retiré des favoris";
    case Language::ru: return std::string(name) + " удален из избранного";
    case Language::en: break;
  }
  return std::string(name) + " removed from favorites";
}
}  // namespace indicators_texts

namespace {

using namespace indicators_texts;

// The comparison is strict: a window 767 wide is compact, one 768 wide is not.
constexpr int kIndicatorsCompactWidth = 768;

class DesktopLinkOpener final : public LinkOpener {
 public:
  // Checks only that the text parses as a URL, not that some program can handle it. An empty
  // string counts as invalid.
  bool canOpen(const std::string& url) const override { return QUrl(qs(url)).isValid(); }
  bool open(const std::string& url) override { return QDesktopServices::openUrl(QUrl(qs(url))); }
};

// A tile: the whole row adds its kind on a release inside it; the star and info buttons take their
// own clicks.
class IndicatorTileFrame final : public QFrame {
 public:
  IndicatorTileFrame(std::function<void()> add, QWidget* parent) : QFrame(parent), add_(std::move(add)) { setCursor(Qt::PointingHandCursor); }

 protected:
  // QWidget ignores a press by default, which would pass it to the parent along with the release
  // that follows. Accepting it makes this frame the receiver of the release, where the add
  // happens.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the tile and released outside does nothing, so the user can
    // still back out. Buttons other than the left one are ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) add_();
  }

 private:
  std::function<void()> add_;
};

// Marks the first match, ignoring case, and keeps the title's own capitals. "Moving Average" with
// the query "aver" gives at = 7, so the pieces are "Moving ", the highlighted "Aver" and "age".
// The result is shown as rich text, so each piece is escaped by itself and only the span added
// here acts as markup.
QString highlightedTitle(const std::string& text, const std::string& query) {
  const QString t = qs(text);
  const QString q = qs(query);
  if (q.isEmpty()) return t.toHtmlEscaped();
  const int at = t.toLower().indexOf(q.toLower());
  if (at < 0) return t.toHtmlEscaped();
  return t.left(at).toHtmlEscaped() + QStringLiteral("<span style='color:#60A5FA;font-weight:600'>") + t.mid(at, q.size()).toHtmlEscaped() +
         QStringLiteral("</span>") + t.mid(at + q.size()).toHtmlEscaped();
}

// The label is only created here. The caller puts it into a layout and may give it an object name.
QLabel* indicatorsHeader(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color:#94A3B8;font-size:11px;font-weight:600;padding:8px 12px 4px 12px;"));
  return l;
}

// Empties a layout so that it can be filled again. takeAt hands over ownership of the item, but
// deleting a widget's item does not delete the widget, so widgets and items are disposed of
// separately.
void clearIndicatorsLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Out of sight and out of name lookups at once; deleted once the current click is over.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setObjectName(QString());
      for (auto* child : w->findChildren<QWidget*>()) child->setObjectName(QString());
      // A rebuild can start inside the clicked signal of a star, info or filter button that is
      // being removed here. Deleting it on the spot would destroy the sender while its signal is
      // still running.
      w->deleteLater();
    }
    // A nested layout, such as the compact row of filters, is its own layout item. Its widgets
    // must be cleared first, and the delete below then frees the layout itself.
    if (QLayout* l = item->layout()) clearIndicatorsLayout(l);
    delete item;
  }
}

}  // namespace

// The opener the dialog falls back on when its creator passes none.
std::shared_ptr<LinkOpener> desktopLinkOpener() { return std::make_shared<DesktopLinkOpener>(); }

// Builds the panel as a free function with callbacks, so it needs no dialog. An empty close leaves
// out the × button, and an empty openTutorial leaves the card without effect. The parent owns the
// returned panel, and the caller adds it to a layout.
QWidget* createIndicatorDetailPanel(IndicatorName name, Language language, std::function<void()> close,
                                    std::function<void(const std::string&)> openTutorial, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QStringLiteral("indicatorDetailPanel"));
  panel->setStyleSheet(QStringLiteral("#indicatorDetailPanel{border:1px solid #334155;border-radius:8px;}"));
  auto* layout = new QVBoxLayout(panel);
  auto* top = new QHBoxLayout;
  auto* title = new QLabel(qs(indicatorFullName(name, language)), panel);
  title->setObjectName(QStringLiteral("indicatorDetailTitle"));
  title->setWordWrap(true);
  title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
  top->addWidget(title, 1);
  if (close) {
    auto* x = new QToolButton(panel);
    x->setObjectName(QStringLiteral("indicatorDetailClose"));
    x->setText(QStringLiteral("×"));
    // With the panel as context object the connection ends together with it. The callback is
    // captured by copy because clicks come after this function has returned.
    QObject::connect(x, &QToolButton::clicked, panel, [close] { close(); });
    top->addWidget(x);
  }
  layout->addLayout(top);
  // Created without a parent, because setWidget on the scroll area below takes ownership of it.
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  // Room for the vertical scroll bar, which the texts and the card would otherwise run under.
  bodyLayout->setContentsMargins(0, 0, 14, 0);
  const IndicatorDescription d = indicatorDescriptionIn(name, language);
  // Adds a heading and its text to the body. It captures by reference, which holds because it is
  // called only while this function runs.
  auto section = [&](const Tr& head, const std::string& text) {
    auto* h = new QLabel(qs(head.in(language)), body);
    h->setStyleSheet(QStringLiteral("background:rgba(96,165,250,0.15);color:#60A5FA;border-radius:4px;padding:2px 6px;font-size:11px;"));
    // Keeps the heading at the width of its text, so the tinted background does not stretch across
    // the panel.
    h->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* t = new QLabel(qs(text), body);
    t->setWordWrap(true);
    bodyLayout->addWidget(h);
    bodyLayout->addWidget(t);
  };
  section(kWhatItIs, d.whatItIs);
  section(kHowItWorks, d.howItWorks);
  section(kWhyItsGreat, d.whyItsGreat);
  auto* card = new QPushButton(panel);
  card->setObjectName(QStringLiteral("indicatorTutorialCard"));
  card->setText(qs("▶  " + kWatchTutorial.str(language) + "\n" + kLearnSetups.str(language)));
  // The click handler needs its own copy, since d is gone once this function returns.
  const std::string url = d.tutorialUrl;
  QObject::connect(card, &QPushButton::clicked, panel, [openTutorial, url] {
    if (openTutorial) openTutorial(url);
  });
  // The card follows the panel's width; its two lines would otherwise widen the panel past its frame.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The Ignored policy frees only the width. This minimum keeps the height at what both lines need
  // when the layout is squeezed.
  card->setMinimumHeight(card->sizeHint().height());
  // The card was created as a child of the panel. Adding it here moves it under body, so it
  // scrolls with the texts.
  bodyLayout->addWidget(card);
  bodyLayout->addStretch(1);
  auto* scroll = new QScrollArea(panel);
  // Lets body follow the width of the view, so the labels wrap to it. With the horizontal bar
  // switched off, anything wider would be cut.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  return panel;
}

// Creates the fixed frame of widgets, then sizes the dialog, subscribes and fills the three
// changing areas. rebuild() uses every widget pointer set here, so it may run only after all of
// them exist. A null urls is replaced by the desktop opener.
IndicatorsDialog::IndicatorsDialog(std::unique_ptr<IndicatorsDialogController> controller, Apply apply, Language language,
                                   EventLoop& loop, std::shared_ptr<LinkOpener> urls, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)), apply_(std::move(apply)), language_(language), loop_(loop),
      urls_(urls ? std::move(urls) : desktopLinkOpener()) {
  setObjectName(QStringLiteral("indicatorsDialog"));
  setWindowTitle(qs(kTitle.in(language)));
  setModal(true);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  title_ = new QLabel(qs(kTitle.in(language)), this);
  title_->setObjectName(QStringLiteral("indicatorsDialogTitle"));
  title_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
  top->addWidget(title_, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("indicatorsDialogClose"));
  close->setText(QStringLiteral("×"));
  // Closing needs no result, because each added indicator has already been passed to apply_.
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  top->addWidget(close);
  root->addLayout(top);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("indicatorsSearch"));
  search_->setPlaceholderText(qs(kSearchHint.in(language)));
  search_->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
  // The query is kept in the controller's state, where makeTile reads it for highlighting. The
  // field itself lies outside the rebuilt areas, so a redraw while typing keeps its focus and
  // cursor.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { controller_->setSearchQuery(toStd(text)); });
  root->addWidget(search_);

  auto* body = new QHBoxLayout;
  views_ = new QWidget(this);
  views_->setObjectName(QStringLiteral("indicatorsViews"));
  viewsLayout_ = new QVBoxLayout(views_);
  viewsLayout_->setContentsMargins(0, 0, 0, 0);
  body->addWidget(views_);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("indicatorsList"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("indicatorsListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Gives list_, created without a parent, to the scroll area.
  scroll->setWidget(list_);
  body->addWidget(scroll, 1);
  detail_ = new QWidget(this);
  detailLayout_ = new QVBoxLayout(detail_);
  detailLayout_->setContentsMargins(0, 0, 0, 0);
  detail_->setFixedWidth(320);
  body->addWidget(detail_);
  root->addLayout(body, 1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("indicatorsMessage"));
  message_->hide();
  root->addWidget(message_);

  // A host 500 wide gives a dialog of 500, one 700 wide gives 600, and one of 768 or more gives
  // 800. Without a parent, 1280 is assumed, which also leads to 800.
  const int available = parent != nullptr ? parent->window()->width() : 1280;
  resize(available < kIndicatorsCompactWidth ? std::min(600, available) : 800, 600);
  // Has to follow the resize above, because without a parent compact() reads the dialog's own
  // width.
  lastCompact_ = compact();
  // The value sent is ignored; whatever changed, everything is drawn again from
  // controller_->state().
  changed_ = controller_->onChanged().listen([this](const bool&) { rebuild(); });
  rebuild();
  // Runs after the first rebuild, which decides whether the search field is visible.
  if (!compact()) search_->setFocus();
}

IndicatorsDialog::~IndicatorsDialog() {
  *alive_ = false;
  // The timer callback uses this, so a pending one is taken out of the loop before the dialog
  // goes.
  if (messageTimer_) loop_.cancel(*messageTimer_);
}

// isVisible also depends on the ancestors, so the answer is empty while the dialog itself is not
// shown, even if a message has been set.
QString IndicatorsDialog::message() const { return message_->isVisible() ? message_->text() : QString(); }

// Measures the parent's top-level window rather than the dialog, and uses the dialog's own width
// only when it has no parent. A 600 wide dialog over a 1200 wide window is therefore not compact.
bool IndicatorsDialog::compact() const {
  const QWidget* host = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  return (host != nullptr ? host->width() : width()) < kIndicatorsCompactWidth;
}

// Rebuilds only when the resize crosses the compact limit, not at each step of a drag.
void IndicatorsDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (compact() != lastCompact_) {
    // Stored before the rebuild, since rebuild() may resize the dialog and come back here. The
    // nested call then finds no difference and stops.
    lastCompact_ = compact();
    rebuild();
  }
}

// Brings the whole dialog in line with the current state. In the compact layout an open detail
// stands alone: search, filters and list are hidden, and the title shows the indicator's name.
void IndicatorsDialog::rebuild() {
  const auto& s = controller_->state();
  const bool detailOnly = compact() && s.selectedIndicatorForInfo.has_value();
  search_->setVisible(!detailOnly);
  title_->setText(qs(detailOnly ? std::string(indicatorFullName(*s.selectedIndicatorForInfo, language_)) : kTitle.str(language_)));
  rebuildViews();
  rebuildList();
  rebuildDetail();
  // The extra 350 makes room for the detail column, which is 320 wide, and the gaps around it. The
  // height stays as the user left it, and the compact layout keeps its width.
  if (!compact()) resize(s.selectedIndicatorForInfo ? 1150 : 800, height());
}

// Recreates the filter buttons, as one row in the compact layout or as a column under two headings
// otherwise.
void IndicatorsDialog::rebuildViews() {
  clearIndicatorsLayout(viewsLayout_);
  const auto& s = controller_->state();
  if (compact() && s.selectedIndicatorForInfo) {
    views_->hide();
    return;
  }
  views_->show();
  auto item = [&](IndicatorFilter filter, const Tr& label, const char* name) {
    auto* b = new QPushButton(qs(label.in(language_)), views_);
    b->setObjectName(QStringLiteral("indicatorsFilter_") + QLatin1String(name));
    b->setCheckable(true);
    // A search shows matches instead of the chosen filter's list, so meanwhile no filter is marked
    // and none can be clicked. The selection stays in the state and is marked again when the
    // search ends.
    b->setChecked(!s.isSearching() && s.selectedFilter == filter);
    b->setEnabled(!s.isSearching());
    b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border:none;border-radius:6px;}"
                                    "QPushButton:checked{background:rgba(96,165,250,0.25);font-weight:600;}"));
    // Only the controller learns of the click. The mark on the button comes from the state at the
    // next rebuild.
    connect(b, &QPushButton::clicked, this, [this, filter] { controller_->setFilter(filter); });
    return b;
  };
  if (compact()) {
    // The wide layout's setFixedWidth sets both the minimum and the maximum, so both have to be
    // lifted here.
    views_->setMinimumWidth(0);
    views_->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* row = new QHBoxLayout;
    row->addWidget(item(IndicatorFilter::all, kAll, "all"));
    row->addWidget(item(IndicatorFilter::favorites, kFavorites, "favorites"));
    row->addWidget(item(IndicatorFilter::top, kTop, "top"));
    row->addWidget(item(IndicatorFilter::trending, kTrending, "trending"));
    viewsLayout_->addLayout(row);
    viewsLayout_->addStretch(1);
    views_->setMaximumHeight(48);
  } else {
    // Undoes the height limit of 48 that the compact layout sets; otherwise the column would stay
    // cut off after the window is widened.
    views_->setMaximumHeight(QWIDGETSIZE_MAX);
    views_->setFixedWidth(220);
    viewsLayout_->addWidget(indicatorsHeader(qs(kPersonal.in(language_)), views_));
    viewsLayout_->addWidget(item(IndicatorFilter::favorites, kFavorites, "favorites"));
    viewsLayout_->addWidget(item(IndicatorFilter::all, kAllIndicators, "all"));
    viewsLayout_->addWidget(indicatorsHeader(qs(kCommunity.in(language_)), views_));
    viewsLayout_->addWidget(item(IndicatorFilter::top, kTop, "top"));
    viewsLayout_->addWidget(item(IndicatorFilter::trending, kTrending, "trending"));
    viewsLayout_->addStretch(1);
  }
}

// Builds the row of one indicator: star, name and info button. The caller passes the favourite
// state because the search results already come split by it.
QWidget* IndicatorsDialog::makeTile(IndicatorName name, bool favorite) {
  const auto& s = controller_->state();
  // Object names use the enum name, not the translated title, so a lookup works the same in each
  // language.
  const std::string value(enumName(name));
  auto* tile = new IndicatorTileFrame([this, name] { handleAdd(name); }, list_);
  tile->setObjectName(qs("indicatorTile_" + value));
  // Comparing an empty optional with a value gives false, so no tile is marked while no detail is
  // open.
  const bool selected = s.selectedIndicatorForInfo == name;
  tile->setStyleSheet(selected ? QStringLiteral("QFrame{background:rgba(96,165,250,0.15);border-radius:6px;}") : QStringLiteral(""));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(8, 2, 8, 2);
  auto* star = new QToolButton(tile);
  star->setObjectName(qs("indicatorStar_" + value));
  star->setText(favorite ? QStringLiteral("★") : QStringLiteral("☆"));
  star->setProperty("favorite", favorite);
  star->setStyleSheet(favorite ? QStringLiteral("color:#F59E0B;border:none;font-size:16px;") : QStringLiteral("color:#64748B;border:none;font-size:16px;"));
  // Captures the favourite state the tile was drawn with, which is what decides between adding and
  // removing.
  connect(star, &QToolButton::clicked, this, [this, name, favorite] { handleToggleFavorite(name, favorite); });
  row->addWidget(star);
  auto* label = new QLabel(highlightedTitle(std::string(indicatorFullName(name, language_)), s.searchQuery), tile);
  label->setObjectName(qs("indicatorName_" + value));
  label->setTextFormat(Qt::RichText);
  // Lets clicks on the name reach the tile behind it, which adds the indicator.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(label, 1);
  auto* info = new QToolButton(tile);
  info->setObjectName(qs("indicatorInfo_" + value));
  info->setText(QStringLiteral("ⓘ"));
  info->setStyleSheet(selected ? QStringLiteral("color:#60A5FA;border:none;font-size:16px;") : QStringLiteral("color:#64748B;border:none;font-size:16px;"));
  connect(info, &QToolButton::clicked, this, [this, name] { controller_->toggleInfo(name); });
  row->addWidget(info);
  return tile;
}

// Fills the list with search matches in up to two groups, or with the chosen filter's indicators
// under one heading. A group without matches gets no heading.
void IndicatorsDialog::rebuildList() {
  clearIndicatorsLayout(listLayout_);
  const auto& s = controller_->state();
  // The scroll area is not kept in a member, so it is found by the object name given in the
  // constructor; the two must stay the same.
  auto* scroll = findChild<QWidget*>(QStringLiteral("indicatorsListScroll"));
  const bool detailOnly = compact() && s.selectedIndicatorForInfo.has_value();
  if (scroll != nullptr) scroll->setVisible(!detailOnly);
  // The list has already been emptied. The rebuild that follows closing the detail fills it again.
  if (detailOnly) return;
  if (s.isSearching()) {
    if (!s.favoriteMatches.empty()) {
      listLayout_->addWidget(indicatorsHeader(qs(kFavoritesHeader.in(language_)), list_));
      for (IndicatorName n : s.favoriteMatches) listLayout_->addWidget(makeTile(n, true));
    }
    if (!s.otherMatches.empty()) {
      listLayout_->addWidget(indicatorsHeader(qs(kAllHeader.in(language_)), list_));
      for (IndicatorName n : s.otherMatches) listLayout_->addWidget(makeTile(n, false));
    }
    if (s.favoriteMatches.empty() && s.otherMatches.empty()) {
      auto* none = new QLabel(qs(kNoResults.in(language_)), list_);
      none->setObjectName(QStringLiteral("indicatorsNoResults"));
      none->setAlignment(Qt::AlignCenter);
      listLayout_->addWidget(none, 1);
    }
  } else {
    const Tr& section = s.selectedFilter == IndicatorFilter::favorites ? kFavoritesHeader
                        : s.selectedFilter == IndicatorFilter::top        ? kTopHeader
                        : s.selectedFilter == IndicatorFilter::trending   ? kTrendingHeader
                                                                          : kAllHeader;
    auto* h = indicatorsHeader(qs(section.in(language_)), list_);
    h->setObjectName(QStringLiteral("indicatorsSectionTitle"));
    listLayout_->addWidget(h);
    // A filter's list can mix favourites with others, so each entry is looked up, unlike the
    // search groups above.
    for (IndicatorName n : s.filteredIndicators) listLayout_->addWidget(makeTile(n, s.isFavorite(n)));
  }
  // Takes up the spare height, so that a few tiles stay together at the top instead of spreading
  // out.
  listLayout_->addStretch(1);
}

// Recreates the panel for the indicator whose info is open, or hides the column when there is
// none.
void IndicatorsDialog::rebuildDetail() {
  clearIndicatorsLayout(detailLayout_);
  const auto& s = controller_->state();
  if (!s.selectedIndicatorForInfo) {
    detail_->hide();
    return;
  }
  detail_->show();
  if (compact()) {
    // Lifts the fixed width of 320, so the detail can fill the dialog when it is the only thing
    // shown.
    detail_->setMinimumWidth(0);
    detail_->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* back = new QPushButton(QStringLiteral("←"), detail_);
    back->setObjectName(QStringLiteral("indicatorDetailBack"));
    connect(back, &QPushButton::clicked, this, [this] { controller_->closeInfo(); });
    detailLayout_->addWidget(back, 0, Qt::AlignLeft);
  } else {
    detail_->setFixedWidth(320);
  }
  // The link callback asks this before it shows an error, because showMessage uses the dialog's
  // label and timer.
  std::weak_ptr<bool> alive = alive_;
  detailLayout_->addWidget(createIndicatorDetailPanel(
      *s.selectedIndicatorForInfo, language_, [this] { controller_->closeInfo(); },
      [this, alive](const std::string& url) {
        // Qt does not support exceptions that leave a slot, so whatever the opener throws is
        // turned into a message here.
        try {
          if (!urls_->canOpen(url)) {
            if (!alive.expired()) showMessage(qs(kCouldNotOpen.in(language_)), QStringLiteral("#EF4444"));
            return;
          }
          urls_->open(url);
        } catch (const std::exception& e) {
          const Tr failed{"Failed to open video tutorial: ", "Échec de l'ouverture du tutoriel vidéo : ",
                          "Не удалось открыть видеоурок: "};
          if (!alive.expired()) showMessage(qs(failed.str(language_) + e.what()), QStringLiteral("#EF4444"));
        }
      },
      detail_));
}

// Adds through the controller, passes the result on and confirms it. The dialog stays open, so
// several indicators can be added in a row.
void IndicatorsDialog::handleAdd(IndicatorName name) {
  try {
    const auto added = controller_->addIndicator(name);
    // An empty result means nothing was added, so neither the callback nor the confirmation runs.
    if (!added) return;
    // Passes on the complete list, read after the add so that it is the current one. Calling an
    // empty std::function would throw and end in the error branch, hence the check.
    if (apply_) apply_(controller_->state().localIndicators);
    showMessage(qs(addedToChart(indicatorFullName(name, language_), language_)), QStringLiteral("#10B981"));
  } catch (const std::exception& e) {
    AppLog::e(std::string("Error adding indicator: ") + e.what(), "IndicatorsDialog");
    showMessage(qs(e.what()), QStringLiteral("#EF4444"));
  }
}

// Favourites belong to a user, so without a user id nothing is toggled and a request to sign in
// appears. isFavorite is the state before the click.
void IndicatorsDialog::handleToggleFavorite(IndicatorName name, bool isFavorite) {
  const auto user = controller_->userId();
  if (!user) {
    showMessage(qs(kSignIn.in(language_)), QStringLiteral("#EF4444"));
    return;
  }
  controller_->toggleFavorite(name, isFavorite, *user);
  // The earlier state picks the text: a click on ☆ arrives with false and reports "added" in
  // green, while a click on ★ arrives with true and reports "removed" in blue.
  showMessage(qs(isFavorite ? removedFromFavorites(indicatorFullName(name, language_), language_) : addedToFavorites(indicatorFullName(name, language_), language_)),
              isFavorite ? QStringLiteral("#60A5FA") : QStringLiteral("#10B981"));
}

// Shows one message for two seconds; a newer one takes its place. The label lies outside the
// rebuilt areas, so a redraw does not remove it. The colour goes into the style sheet as it is and
// must be valid there.
void IndicatorsDialog::showMessage(const QString& text, const QString& colour) {
  message_->setText(text);
  message_->setStyleSheet(QStringLiteral("color:white;border-radius:6px;padding:8px;background:") + colour + QStringLiteral(";"));
  message_->show();
  // Without this the older timer would hide the newer message too early. With messages at 0 s and
  // 1.5 s, the second would vanish at 2 s instead of 3.5 s.
  if (messageTimer_) loop_.cancel(*messageTimer_);
  messageTimer_ = loop_.schedule(seconds(2), [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    // Forgets the timer that has just fired, so neither the next message nor the destructor
    // cancels an id that is no longer pending.
    messageTimer_.reset();
    message_->hide();
  });
}

}  // namespace zedevid
