#pragma once

// "Rename Strategy": the name as stored, judged when "Create" is pressed (a name of spaces only is
// refused); the result is the trimmed text. `renamedStrategyName` says whether a result renames.

#include <QDialog>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"

class QLabel;
class QLineEdit;

namespace zedevid {

// The name to write, or none: no result, an empty one, or the stored name unchanged.
std::optional<std::string> renamedStrategyName(const std::optional<std::string>& result, const std::string& current);

class RenameStrategyDialog : public QDialog {
 public:
  RenameStrategyDialog(const std::string& current, Language language, QWidget* parent = nullptr);
  const std::optional<std::string>& result() const { return result_; }

 private:
  void tryAccept();

  Language language_;
  QLineEdit* field_;
  QLabel* error_;
  std::optional<std::string> result_;
};

}  // namespace zedevid
