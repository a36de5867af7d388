#pragma once

// The standard view of an asynchronous value: its data (kept while it reloads), a progress
// indicator while it first loads, or the user text of its error. An error is logged on every
// showing; an error builder that yields nothing falls back to the standard error text.

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "app/core/l10n/language.h"
#include "app/core/state/async_value.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

// The text of an error in the theme's error-title style.
QLabel* makeErrorMessageView(const std::string& message, QWidget* parent = nullptr);

template <typename T>
class AsyncValueView : public QWidget {
 public:
  using DataBuilder = std::function<QWidget*(const T& data)>;
  using LoadingBuilder = std::function<QWidget*()>;
  using ErrorBuilder = std::function<QWidget*(const std::exception_ptr& error)>;

  explicit AsyncValueView(DataBuilder data, LoadingBuilder loading = {}, ErrorBuilder error = {},
                          QWidget* parent = nullptr)
      : QWidget(parent), data_(std::move(data)), loading_(std::move(loading)), error_(std::move(error)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
  }

  void setValue(const AsyncValue<T>& value, Language language) {
    QWidget* next = nullptr;
    if (value.hasValue() && !value.hasError()) {
      next = data_(*value.valueOrNull());
    } else if (value.isLoading()) {
      next = loading_ ? loading_() : nullptr;
      if (next == nullptr) {
        auto* progress = new QProgressBar();
        progress->setObjectName(QStringLiteral("asyncProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(160);
        next = progress;
      }
    } else {
      const auto& error = value.errorOrNull();
      AppLog::e("AsyncValue error: " + describe(error), "AsyncValueView");
      if (error_) next = error_(error);
      if (next == nullptr) next = makeErrorMessageView(getExceptionString(error, language));
    }
    replace(next);
  }

  QWidget* content() const { return content_; }

 private:
  static std::string describe(const std::exception_ptr& error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
    }
    return "unknown error";
  }

  void replace(QWidget* next) {
    if (content_ != nullptr) {
      layout_->removeWidget(content_);
      content_->hide();
      content_->deleteLater();
    }
    content_ = next;
    content_->setParent(this);
    layout_->addWidget(content_, 0, Qt::AlignCenter);
    content_->show();
  }

  DataBuilder data_;
  LoadingBuilder loading_;
  ErrorBuilder error_;
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
};

}  // namespace zedevid
