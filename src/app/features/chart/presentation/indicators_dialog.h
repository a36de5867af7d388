#pragma once

// The add-indicator dialog: search, the four views (a sidebar, or chips below 768 pixels), one tile
// per kind with its favourite star and info button, and the detail panel of the kind asked about.
// A tap on a tile adds the kind and hands the whole working list to the opener; the dialog stays
// open for the next one. It owns its controller and is dropped when it closes.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/application/indicators_dialog_controller.h"
#include "domain/core/event_loop.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class QPushButton;

namespace zedevid {

// Opens links outside the program (the desktop's browser); a fake in tests.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual bool canOpen(const std::string& url) const = 0;
  virtual bool open(const std::string& url) = 0;
};
std::shared_ptr<LinkOpener> desktopLinkOpener();

class IndicatorsDialog : public QDialog {
 public:
  using Apply = std::function<void(const std::vector<IndicatorSettings>&)>;
  IndicatorsDialog(std::unique_ptr<IndicatorsDialogController> controller, Apply apply, Language language,
                   EventLoop& loop, std::shared_ptr<LinkOpener> urls, QWidget* parent = nullptr);
  ~IndicatorsDialog() override;

  IndicatorsDialogController& controller() { return *controller_; }
  // The last floating message ("… added to chart"); empty once it disappeared.
  QString message() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildList();
  void rebuildViews();
  void rebuildDetail();
  void handleAdd(IndicatorName name);
  void handleToggleFavorite(IndicatorName name, bool isFavorite);
  void showMessage(const QString& text, const QString& colour);
  bool compact() const;
  QWidget* makeTile(IndicatorName name, bool favorite);

  std::unique_ptr<IndicatorsDialogController> controller_;
  Apply apply_;
  Language language_;
  EventLoop& loop_;
  std::shared_ptr<LinkOpener> urls_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription changed_;
  QLabel* title_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* views_ = nullptr;
  QVBoxLayout* viewsLayout_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QWidget* detail_ = nullptr;
  QVBoxLayout* detailLayout_ = nullptr;
  QLabel* message_ = nullptr;
  std::optional<TimerId> messageTimer_;
  bool lastCompact_ = false;
};

// The kind's name, three paragraphs and the tutorial card.
QWidget* createIndicatorDetailPanel(IndicatorName name, Language language, std::function<void()> close,
                                    std::function<void(const std::string&)> openTutorial, QWidget* parent);

// The dialog's texts.
namespace indicators_texts {
inline constexpr Tr kTitle{"Indicators", "Indicateurs", "Индикаторы"};
inline constexpr Tr kSearchHint{"Search indicators...", "Rechercher des indicateurs...", "Поиск индикаторов..."};
inline constexpr Tr kNoResults{"No indicators found.", "Aucun indicateur trouvé.", "Индикаторы не найдены."};
inline constexpr Tr kFavoritesHeader{"FAVORITES", "FAVORIS", "ИЗБРАННОЕ"};
inline constexpr Tr kAllHeader{"ALL INDICATORS", "TOUS LES INDICATEURS", "ВСЕ ИНДИКАТОРЫ"};
inline constexpr Tr kPersonal{"PERSONAL", "PERSONNEL", "ЛИЧНЫЕ"};
inline constexpr Tr kCommunity{"COMMUNITY", "COMMUNAUTÉ", "СООБЩЕСТВО"};
inline constexpr Tr kFavorites{"Favorites", "Favoris", "Избранное"};
inline constexpr Tr kAllIndicators{"All Indicators", "Tous les indicateurs", "Все индикаторы"};
inline constexpr Tr kAll{"All", "Tous", "Все"};
inline constexpr Tr kTop{"Top", "Les plus utilisés", "Топ"};
inline constexpr Tr kTopHeader{"TOP", "LES PLUS UTILISÉS", "ТОП"};
inline constexpr Tr kTrendingHeader{"TRENDING", "TENDANCES", "ПОПУЛЯРНОЕ"};
inline constexpr Tr kTrending{"Trending", "Tendances", "Популярное"};
inline constexpr Tr kNotImplemented{"Indicator not fully implemented yet.", "Indicateur pas encore totalement implémenté.",
                                    "Индикатор еще не полностью реализован."};
inline constexpr Tr kSignIn{"Please sign in to save favorite indicators.",
                            "Veuillez vous connecter pour enregistrer vos indicateurs favoris.",
                            "Пожалуйста, войдите в систему, чтобы сохранять избранные индикаторы."};
inline constexpr Tr kWhatItIs{"WHAT IT IS", "EN QUOI CELA CONSISTE", "ЧТО ЭТО ТАКОЕ"};
inline constexpr Tr kHowItWorks{"HOW IT WORKS", "COMMENT ÇA FONCTIONNE", "КАК ЭТО РАБОТАЕТ"};
inline constexpr Tr kWhyItsGreat{"WHY IT'S GREAT", "POURQUOI C'EST AVANTAGEUX", "ПРЕИМУЩЕСТВА"};
inline constexpr Tr kWatchTutorial{"Watch Tutorial", "Regarder le tutoriel", "Смотреть урок"};
inline constexpr Tr kLearnSetups{"Learn setups on YouTube", "Découvrir les configurations sur YouTube",
                                 "Изучите сетапы на YouTube"};
inline constexpr Tr kCouldNotOpen{"Could not open video tutorial URL.", "Impossible d'ouvrir l'URL du tutoriel vidéo.",
                                  "Не удалось открыть URL видеоурока."};
std::string addedToChart(std::string_view name, Language language);
std::string addedToFavorites(std::string_view name, Language language);
std::string removedFromFavorites(std::string_view name, Language language);
}  // namespace indicators_texts

}  // namespace zedevid
