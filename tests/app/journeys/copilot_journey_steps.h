#pragma once

// Steps the copilot journeys share: an OpenAI key stored through the settings, the copilot page
// opened, a prompt sent as the trader sends it, the conversation read, and the strategy a reply
// fences (with what a hostile reply would add).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/widgets/modal_overlay.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "domain/core/json.h"
#include "program_run.h"

namespace zedevid::testing {

inline void copilotPicture(QWidget* window, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// The fixture strategy as a reply fences it, asking for what no reply may set.
inline std::string repliedStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream s;
  s << in.rdbuf();
  Json map = decodeJson(s.str());
  map["status"] = "running";
  map["ai_manager"] = Json{{"isEnabled", true}, {"allowDirectExecution", true}};
  map["is_verified"] = true;
  return map.dump(2);
}

inline AiCopilotScreen* openCopilot(ProgramRun& run) {
  run.window().router().go("/strategy-hub?mode=copilot");
  AiCopilotScreen* screen = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        screen = screenIn<AiCopilotScreen>(page);
        return screen != nullptr && screen->isVisible();
      },
      20000);
  return screen;
}

inline QString lastMessage(const AiCopilotScreen& screen) {
  auto* list = screen.findChild<QListView*>(QStringLiteral("aiConversation"));
  const int rows = list->model()->rowCount();
  return rows == 0 ? QString() : list->model()->index(rows - 1, 0).data().toString();
}

inline int messageCount(const AiCopilotScreen& screen) {
  return screen.findChild<QListView*>(QStringLiteral("aiConversation"))->model()->rowCount();
}

inline void send(AiCopilotScreen& screen, const std::string& text) {
  auto* prompt = screen.findChild<QLineEdit*>(QStringLiteral("aiPrompt"));
  ASSERT_NE(prompt, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->isEnabled() && prompt->isVisible(); }, 20000));
  prompt->setText(qs(text));
  // Sends within a second of the last one wait: press again until the prompt is taken.
  auto* button = screen.findChild<QPushButton*>(QStringLiteral("aiSend"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!prompt->text().isEmpty()) QTest::mouseClick(button, Qt::LeftButton);
        return prompt->text().isEmpty();
      },
      20000));
}

// The key, through the settings' AI keys row.
inline void storeOpenAiKey(ProgramRun& run, const std::string& key) {
  SettingsTab* settings = run.settingsTab();
  ASSERT_NE(settings, nullptr);
  clickNamed(*settings, "aiKeysRow");
  ModalOverlay* layer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (layer = run.window().window().findChild<ModalOverlay*>(QStringLiteral("aiKeysLayer"))) != nullptr; }, 20000));
  auto* where = layer->findChild<QLabel*>(QStringLiteral("aiKeysIntro"));
  ASSERT_NE(where, nullptr);
  EXPECT_TRUE(where->text().contains(QStringLiteral("kept on this computer only"))) << toStd(where->text());
  layer->findChild<QComboBox*>(QStringLiteral("aiProvider"))->setCurrentIndex(0);
  layer->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"))->setText(qs(key));
  copilotPicture(&run.window().window(), "ai_key_dialog_en_1280x720.png");
  QTest::mouseClick(buttonIn(layer, "aiKeySave"), Qt::LeftButton);
  EXPECT_TRUE(layer->findChild<QLabel*>(QStringLiteral("aiKeyOutcome"))->text().contains(QStringLiteral("OpenAI API key saved successfully!")));
  QTest::mouseClick(buttonIn(layer, "aiKeysClose"), Qt::LeftButton);
}

}  // namespace zedevid::testing
