#pragma once

// Reads every text a screen shows (labels, buttons, placeholders, drop-down items, tool tips) and
// finds the ones a trader should never read: a program identifier (camelCase, ENUM_NAME, a quoted
// key) in any language, on a French or Russian screen a text left as it reads in English, and a
// button whose lone "&" Qt takes for a shortcut mark (it vanishes and underlines the next letter).

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"

namespace zedevid::text_walk {

// Object name (or the order among unnamed widgets) and class: the same widget in every language.
using ShownTexts = std::map<QString, QString>;

// A lone "&" (not "&&") in a button's text.
inline bool hasShortcutMark(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
      ++i;
    } else {
      return true;
    }
  }
  return false;
}

inline const QString kShortcutSuffix = QStringLiteral(".shortcut");

inline ShownTexts shownTexts(QWidget& root) {
  ShownTexts out;
  int n = 0;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root)) continue;
    QString key = w->objectName().isEmpty() ? QStringLiteral("#%1").arg(n++) : w->objectName();
    key += QStringLiteral("@") + QString::fromLatin1(w->metaObject()->className());
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      text = b->text();
      if (hasShortcutMark(text)) out[key + kShortcutSuffix] = text;
    }
    else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->placeholderText();
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) text += c->itemText(i) + QStringLiteral(" | ");
    }
    if (!w->toolTip().isEmpty()) out[key + QStringLiteral(".tip")] = w->toolTip();
    if (!text.trimmed().isEmpty()) out[key] = text;
  }
  return out;
}

struct Rules {
  // Texts that are the trader's own words or names of products: the same in every language.
  std::function<bool(const QString& key)> owned = [](const QString&) { return false; };
  // Texts a language shares with English ("Volume", "Stop Loss"), matched against the whole text.
  QRegularExpression shared{QStringLiteral("^$")};
};

inline QString plainText(const QString& text) { return QString(text).remove(QRegularExpression(QStringLiteral("<[^>]*>"))); }

inline bool readsAsIdentifier(const QString& plain) {
  static const QRegularExpression camel(QStringLiteral("\\b[a-z]+[A-Z][A-Za-z]*\\b"));
  static const QRegularExpression enumName(QStringLiteral("\\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\\b"));
  static const QRegularExpression quoted(QStringLiteral("\"[a-z][A-Za-z]*\""));
  return camel.match(plain).hasMatch() || enumName.match(plain).hasMatch() || quoted.match(plain).hasMatch();
}

// The faults of `texts` shown in `language`; `english` is the same screen in English.
inline std::vector<std::string> faults(const ShownTexts& texts, const ShownTexts& english, Language language,
                                       const Rules& rules) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z][a-z]{2,}"));
  std::vector<std::string> out;
  const std::string lang(languageCode(language));
  for (const auto& [key, text] : texts) {
    if (rules.owned(key)) continue;
    if (key.endsWith(kShortcutSuffix)) {
      out.push_back(lang + ", shortcut mark: " + key.toStdString() + ": " + text.toStdString());
      continue;
    }
    const QString plain = plainText(text);
    if (readsAsIdentifier(plain)) out.push_back(lang + ", identifier: " + key.toStdString() + ": " + plain.toStdString());
    if (language == Language::en || rules.shared.match(plain.trimmed()).hasMatch()) continue;
    const auto same = english.find(key);
    if (same != english.end() && same->second == text && plain.contains(word)) {
      out.push_back(lang + ", left in English: " + key.toStdString() + ": " + plain.toStdString());
    }
  }
  return out;
}

}  // namespace zedevid::text_walk
