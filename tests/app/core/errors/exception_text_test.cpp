/*
 * Checks the text a user sees for an error, in English, French and Russian. Errors enter as an
 * exception pointer, an exception object or raw text, and the cases follow one rule: a fixed text
 * by type where there is one, otherwise a cleaned message, and a general fallback when nothing
 * readable is left. The tables compare whole strings, so a change of wording in one language has
 * to be made here too.
 */
#include "app/core/errors/exception_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/core/exceptions/app_exception.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {
namespace {

constexpr Language kEn = Language::en, kFr = Language::fr, kRu = Language::ru;

TEST(ExceptionText, AbsentValuesGiveTheFallbackInEachLanguage) {
  EXPECT_EQ(getExceptionString(std::exception_ptr{}, kEn), "Unexpected error occurred");
  EXPECT_EQ(getExceptionString(std::exception_ptr{}, kFr), "Une erreur inattendue est survenue");
  EXPECT_EQ(getExceptionString(std::exception_ptr{}, kRu), "Произошла непредвиденная ошибка");
  // The cast gives the null its type and so picks the overload for a plain exception pointer.
  EXPECT_EQ(getExceptionString(static_cast<const std::exception*>(nullptr), kEn), "Unexpected error occurred");
  EXPECT_EQ(getExceptionString(std::make_exception_ptr(42), kEn), "Unexpected error occurred");
}

TEST(ExceptionText, MembersWithFixedTextsByLanguage) {
  struct Case {
    // Held by the base type, so the text has to be chosen from the real type at run time.
    std::shared_ptr<AppException> error;
    // A null fr or ru means that the text is not checked in that language; en is always given.
    const char *en, *fr, *ru;
  };
  // The 502 body and the socket text are passed in but absent from the expected strings: what a
  // server or library says must not reach the user here. Where values do appear, as in the IG
  // allowance, a missing number shows as a question mark.
  const Case cases[] = {
      {std::make_shared<UniqueViolationException>(), "This record already exists.", "Cet enregistrement existe déjà.",
       "Эта запись уже существует."},
      {std::make_shared<WrongPasswordException>(), "Wrong password", "Mot de passe incorrect", "Неверный пароль"},
      {std::make_shared<AuthOperationException>(), "Unauthenticated", "Non authentifié", "Требуется аутентификация"},
      {std::make_shared<DeadlockDetectedException>(), "System busy (deadlock). Please try again.",
       "Système occupé (interblocage / deadlock). Veuillez réessayer.",
       "Система перегружена (взаимная блокировка). Попробуйте снова."},
      {std::make_shared<HttpBadResponseException>(502, "<html>secret body</html>"), "Bad response from server",
       "Réponse invalide du serveur", "Некорректный ответ сервера"},
      {std::make_shared<HttpUnknownException>("SocketException: boom"), "Unknown error", "Erreur inconnue",
       "Неизвестная ошибка"},
      {std::make_shared<StrategyLockedException>(), "This strategy is locked because it is used by other users.",
       "Cette stratégie est verrouillée car elle est utilisée par d'autres utilisateurs.",
       "Эта стратегия заблокирована, так как ее используют другие пользователи."},
      {std::make_shared<CircuitBreakerOpenException>("ov_http_service"),
       "ov_http_service is temporarily unavailable. Please retry in 20 seconds.",
       "ov_http_service est temporairement indisponible. Veuillez réessayer dans 20 secondes.",
       "ov_http_service временно недоступен. Пожалуйста, повторите попытку через 20 сек."},
      {std::make_shared<BrokerNotLinkedException>(SupportedBroker::binance, true),
       "Your binance (demo) account is not linked.", "Votre compte binance (demo) n'est pas lié.",
       "Ваш аккаунт binance (demo) не привязан."},
      {std::make_shared<IgAllowanceExceededException>(0, 10000, 10000),
       "Weekly candle allowance exceeded (IG) - Partial Data Displayed (Remaining: 0 / 10000, Consumed: 10000)",
       "Quota hebdomadaire de chandeliers dépassé (IG) - Données partielles affichées (Restant : 0 / 10000, "
       "Consommé : 10000)",
       "Недельный лимит свечей исчерпан (IG) — отображены частичные данные (Осталось: 0 / 10000, Использовано: "
       "10000)"},
      {std::make_shared<IgAllowanceExceededException>(),
       "Weekly candle allowance exceeded (IG) - Partial Data Displayed (Remaining: ? / ?, Consumed: ?)", nullptr,
       nullptr},
      {std::make_shared<AiBurstRateLimitException>(5),
       "Too many requests sent in a short period. Please wait a few seconds before trying again.", nullptr, nullptr},
      {std::make_shared<StreamingSubscriptionException>("channel closed"), "Streaming subscription failed: channel closed",
       "Échec de l'abonnement au flux de données : channel closed", "Сбой потоковой подписки: channel closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error->typeName());
    EXPECT_EQ(getExceptionString(*c.error, kEn), c.en);
    if (c.fr) {
      EXPECT_EQ(getExceptionString(*c.error, kFr), c.fr);
    }
    if (c.ru) {
      EXPECT_EQ(getExceptionString(*c.error, kRu), c.ru);
    }
  }
}

// A message is shown only if it reads as one for users. A known phrase is replaced by its
// translation, so gateway timeout becomes the Russian timeout text, and technical text gives way
// to the fallback of the type.
TEST(ExceptionText, MembersWithMessagesNeverShowTechnicalTextOrNothing) {
  EXPECT_EQ(getExceptionString(GeneralException(), kEn), "Unexpected error occurred");
  EXPECT_EQ(getExceptionString(GeneralException(""), kFr), "Une erreur inattendue est survenue");
  EXPECT_EQ(getExceptionString(GeneralException("Strategy name is taken"), kEn), "Strategy name is taken");
  EXPECT_EQ(getExceptionString(GeneralException("gateway timeout"), kRu), "Время ожидания истекло");
  EXPECT_EQ(getExceptionString(GeneralException("TypeError: x is null"), kEn), "Unexpected error occurred");
  // UnknownException has a fallback of its own, not the general one.
  EXPECT_EQ(getExceptionString(UnknownException("something nullcheck failed"), kEn), "Unknown error");
  EXPECT_EQ(getExceptionString(UnknownException("Broker refused the order"), kEn), "Broker refused the order");
  // Mend: an empty message gives the fallback, not an empty text.
  EXPECT_EQ(getExceptionString(UnknownException(""), kEn), "Unknown error");
  // Removing the prefix leaves nothing, which counts as an empty message.
  EXPECT_EQ(getExceptionString(UnknownException("Exception: "), kEn), "Unknown error");
  EXPECT_EQ(getExceptionString(MarketDataRateLimitException("Too many requests"), kFr),
            "Trop de requêtes envoyées en peu de temps. Veuillez patienter quelques secondes avant de réessayer.");
  // A message takes precedence over the fixed text that this type gives without one; quota
  // exceeded is a known phrase and becomes Resource exhausted.
  EXPECT_EQ(getExceptionString(AiBurstRateLimitException(3, "quota exceeded"), kEn), "Resource exhausted");
}

TEST(ExceptionText, LocalizedErrorsUseTheirResolverThenTheCauseThenTheMessage) {
  const LocalizedAppException resolved([](std::string_view code) { return code == "fr" ? "Bonjour" : "Hello"; });
  EXPECT_EQ(getExceptionString(resolved, kFr), "Bonjour");
  EXPECT_EQ(getExceptionString(resolved, kEn), "Hello");
  // The resolver's own exception is swallowed, and the text comes from the cause instead.
  const LocalizedAppException failing([](std::string_view) -> std::string { throw std::runtime_error("bad builder"); },
                                      std::make_shared<UniqueViolationException>());
  EXPECT_EQ(getExceptionString(failing, kEn), "This record already exists.");
  // With neither resolver nor cause the message is treated like raw text: the 503 in it selects
  // the high-demand text.
  EXPECT_EQ(getExceptionString(LocalizedAppException(nullptr, nullptr, "503 upstream"), kEn),
            "This model is currently experiencing high demand. Spikes in demand are usually temporary. Please try "
            "again later.");
  EXPECT_EQ(getExceptionString(LocalizedAppException(nullptr), kRu), "Произошла непредвиденная ошибка");
}

TEST(ExceptionText, RawTextsLosePrefixesAndMapKnownPhrases) {
  struct Case {
    const char* raw;
    Language language;
    const char* expected;
  };
  // Some rows guard the order or the reach of the matching. A rate limit that names YouTube must
  // get its own text and not the general one, so the narrower phrase has to win. The Cyrillic row
  // is partly in capitals, so letter case must not matter outside ASCII either, and the French row
  // shows that phrases are known in the other languages too. Blank text and a lone prefix count as
  // no message.
  const Case cases[] = {
      {"Exception: too many requests from this client", kEn,
       "Too many requests sent in a short period. Please wait a few seconds before trying again."},
      {"Exception: The strategy was saved.", kEn, "The strategy was saved."},
      // Mend: stacked prefixes are all removed.
      {"Error: Exception: Order rejected", kEn, "Order rejected"},
      {"Instance of 'Foo'", kEn, "Unexpected error occurred"},
      {"something with a stack trace inside", kEn, "Unexpected error occurred"},
      {"rate limit hit", kEn, "Too many requests sent in a short period. Please wait a few seconds before trying again."},
      {"YouTube rate limit hit", kEn,
       "YouTube is temporarily rate-limiting automated transcript extraction. Please wait a moment or paste the "
       "transcript directly."},
      {"504 Gateway Timeout", kEn, "Deadline exceeded"},
      {"HTTP 503 while calling", kEn,
       "This model is currently experiencing high demand. Spikes in demand are usually temporary. Please try again "
       "later."},
      {"Видео НЕДОСТУПНО", kRu, "Это видео недоступно, скрыто или не существует на YouTube."},
      {"Délai d'attente dépassé côté serveur", kFr, "Délai d'attente dépassé"},
      {"SocketException: failed host lookup", kEn, "No internet connection"},
      {"api key missing", kFr, "Votre clé API est invalide ou a expiré. Veuillez la mettre à jour dans les paramètres."},
      {"JWT expired", kRu, "Требуется аутентификация"},
      {"   ", kEn, "Unexpected error occurred"},
      {"", kRu, "Произошла непредвиденная ошибка"},
      {"Error: ", kEn, "Unexpected error occurred"},
      {"basic_string::_M_create", kEn, "Unexpected error occurred"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getExceptionStringOfText(c.raw, c.language), c.expected) << c.raw;
  }
  // A standard exception has no fixed text, so its what() is handled like raw text: the prefix
  // goes, and the French phrase is answered in the language asked for, English.
  EXPECT_EQ(getExceptionString(std::make_exception_ptr(std::runtime_error("Error: Service indisponible")), kEn),
            "Service unavailable");
  // Library internals such as vector::_M_range_check must not be shown.
  EXPECT_EQ(getExceptionString(std::make_exception_ptr(std::out_of_range("vector::_M_range_check: __n")), kEn),
            "Unexpected error occurred");
}

}  // namespace
}  // namespace zedevid
