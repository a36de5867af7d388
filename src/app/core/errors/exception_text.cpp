/*
 * Turns an error, or the raw text of one, into a message for the user in English, French or
 * Russian. A caught exception is narrowed to an AppException where possible; its type name is
 * looked up in a table of fixed texts, then the types that carry figures or a resolver build their
 * own sentence. What remains is free text: technical prefixes are cut, a list of phrase rules is
 * tried in order, and text that looks like program internals is replaced by a general message. The
 * tables are built on first use and stay constant, so the calls share no changing state.
 */
#include "app/core/errors/exception_text.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

namespace {

// The three texts of a Tr stand in the order English, French, Russian. This one is the last resort
// on nearly every path below.
constexpr Tr kFallback{"Unexpected error occurred", "Une erreur inattendue est survenue",
                       "Произошла непредвиденная ошибка"};
// Stands in for kFallback when an UnknownException has an empty or technical message.
constexpr Tr kUnknownError{"Unknown error", "Erreur inconnue", "Неизвестная ошибка"};

// Returns a view into the caller's text, so that storage must outlive the result. Blank input
// gives an empty view.
std::string_view exceptionTextTrim(std::string_view text) {
  // The characters are listed by hand because std::isspace depends on the locale and is undefined
  // for negative char values, which UTF-8 bytes can be.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Lower case for the letters these texts hold: ASCII, Latin-1 accented capitals and Cyrillic.
std::string lowerCase(std::string_view text) {
  // Works on UTF-8 bytes, not on characters. Each mapping keeps the byte count, so reserving the
  // input size is enough.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because the comparisons with 0xC3 and 0xD0 would fail where plain char is signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == 0xC3 && i + 1 < text.size()) {
      // U+00C0..U+00DE (but U+00D7) lower by 0x20: second byte 0x80..0x9E.
      auto next = static_cast<unsigned char>(text[i + 1]);
      // "É" is C3 89 and becomes C3 A9, "é". Letters already in lower case start at 0x9F or above
      // and pass unchanged.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(next));
      ++i;
    } else if (c == 0xD0 && i + 1 < text.size()) {
      // The Cyrillic capitals share the lead byte D0, but their small letters are split between D0
      // and D1, hence the separate cases.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x90 && next <= 0x9F) {  // А..П
        // "П" is D0 9F and becomes D0 BF.
        out.push_back(static_cast<char>(0xD0));
        out.push_back(static_cast<char>(next + 0x20));
      } else if (next >= 0xA0 && next <= 0xAF) {  // Р..Я
        // The small letters from "р" on have the lead byte D1, so the second byte goes down while
        // the first goes up: "Р", D0 A0, becomes D1 80.
        out.push_back(static_cast<char>(0xD1));
        out.push_back(static_cast<char>(next - 0x20));
      } else if (next == 0x81) {  // Ё
        // "Ё" lies outside the main alphabet block and follows neither offset: D0 81 becomes D1
        // 91.
        out.push_back(static_cast<char>(0xD1));
        out.push_back(static_cast<char>(0x91));
      } else {
        // Small letters "а" to "п" (D0 B0 to D0 BF) arrive here and are copied as they are.
        out.push_back(static_cast<char>(c));
        out.push_back(static_cast<char>(next));
      }
      // The second byte has been written already; without this step it would be copied twice.
      ++i;
    } else {
      // Takes digits, small ASCII letters, the bytes of other sequences, and a lead byte cut off
      // at the end of the text. UTF-8 continuation bytes lie in 80 to BF, so they can't be
      // mistaken for an ASCII capital or for one of the two lead bytes above.
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Matches inside words as well, and an empty part is found in every text. Case counts, so callers
// that want to ignore it pass text from lowerCase and a part written in lower case.
bool exceptionTextContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Stops at the first part found; an empty list gives false.
bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (const auto part : parts) {
    if (exceptionTextContains(text, part)) return true;
  }
  return false;
}

// Removes technical prefixes, however many are stacked ("Error: Exception: ..."), and a bare one.
std::string stripTechnicalPrefixes(std::string_view text) {
  // Compared with the start of the text and with case respected. None of the four begins with
  // another, so their order doesn't matter.
  static constexpr std::array<std::string_view, 4> kPrefixes{"Exception:", "Error:", "HttpBadResponseException:",
                                                             "ArgumentError:"};
  text = exceptionTextTrim(text);
  // Each round cuts one prefix and starts over: "Error: Exception: no captions" becomes
  // "Exception: no captions", then "no captions", and a round without a match ends the loop. It
  // must end, since every cut shortens the text.
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const auto prefix : kPrefixes) {
      if (text.substr(0, prefix.size()) != prefix) continue;
      // The colon must be followed by a space or by the end of the text. "Error:404" stays whole,
      // while a bare "Error:" becomes an empty string, which freeMessageText replaces with its
      // default.
      if (text.size() > prefix.size() && text[prefix.size()] != ' ') continue;
      // Trimming again puts a following prefix at the very start, where the next round looks for
      // it.
      text = exceptionTextTrim(text.substr(prefix.size()));
      stripped = true;
      break;
    }
  }
  // Copies the view, so the result doesn't depend on the lifetime of the argument.
  return std::string(text);
}

// One phrase rule: a test on the text and the message shown when it passes. The test receives
// lower-case text, so its phrases must be written in lower case or they can't match.
struct Rule {
  std::function<bool(std::string_view lower)> matches;
  Tr text;
};

// The order is part of the logic, since matchKnownPhrases takes the first rule that passes. Narrow
// rules stand before broad ones: "YouTube rate limit" gets the YouTube text, while "rate limit"
// alone goes on to the general one about too many requests. Check a new phrase against the rules
// above it, which may catch the text first, and against those below, which it may cut off.
const std::vector<Rule>& rules() {
  static const std::vector<Rule> kRules = {
      {[](std::string_view t) {
         // Several rules list translated phrases beside the raw ones, so that a message already
         // localized in one language can be recognized and shown in another.
         return containsAny(t, {"no usable spoken transcript", "no captions", "no subtitles", "no closed caption",
                                "aucun sous-titre"});
       },
       {"No subtitles or closed captions were found for this video. You can paste the transcript or notes directly.",
        "Aucun sous-titre n'a été trouvé pour cette vidéo. Vous pouvez coller la transcription ou vos notes "
        "directement.",
        "Для этого видео не найдены субтитры. Вы можете вставить текст или заметки вручную."}},
      {[](std::string_view t) {
         // "video" and "unavailable" may stand apart and in either order, so "Video is currently
         // unavailable" passes too.
         return exceptionTextContains(t, "videounavailable") || (exceptionTextContains(t, "video") && exceptionTextContains(t, "unavailable")) ||
                exceptionTextContains(t, "vidéo est indisponible") || exceptionTextContains(t, "недоступно");
       },
       {"This video is unavailable, private, or does not exist on YouTube.",
        "Cette vidéo est indisponible, privée ou n'existe pas sur YouTube.",
        "Это видео недоступно, скрыто или не существует на YouTube."}},
      {[](std::string_view t) {
         // The general wording counts only together with "youtube"; a plain rate limit must fall
         // through to the later rule. "limite" serves the French text but is also found inside the
         // English "limited".
         return exceptionTextContains(t, "requestlimitexceeded") ||
                (containsAny(t, {"rate limit", "rate-limit", "rate-limiting"}) && exceptionTextContains(t, "youtube")) ||
                (exceptionTextContains(t, "limite") && exceptionTextContains(t, "youtube"));
       },
       {"YouTube is temporarily rate-limiting automated transcript extraction. Please wait a moment or paste the "
        "transcript directly.",
        "YouTube limite temporairement les requêtes d'extraction. Veuillez patienter ou coller la transcription "
        "directement.",
        "YouTube временно ограничивает запросы на получение субтитров. Пожалуйста, подождите или вставьте текст "
        "вручную."}},
      {[](std::string_view t) {
         // Holds the opening words of its own three messages. The Russian text, passed in again
         // with French requested, therefore comes back in French.
         return containsAny(t, {"could not retrieve transcript from youtube", "failed to fetch transcript",
                                "impossible de récupérer la transcription", "не удалось получить расшифровку"});
       },
       {"Could not retrieve transcript from YouTube. Please try again or paste the transcript directly.",
        "Impossible de récupérer la transcription de YouTube. Veuillez réessayer ou coller les notes directement.",
        "Не удалось получить расшифровку YouTube. Попробуйте еще раз или вставьте заметки напрямую."}},
      {[](std::string_view t) { return containsAny(t, {"11-character", "identifiant à 11", "11-значный"}); },
       {"Please enter a valid YouTube video URL or 11-character video ID.",
        "Veuillez saisir une URL de vidéo YouTube valide ou un identifiant à 11 caractères.",
        "Пожалуйста, введите действительный URL видео YouTube или 11-значный идентификатор."}},
      {[](std::string_view t) {
         // Must stay below the rule for the 11-character ID: that rule's English message also
         // begins with "Please enter a valid YouTube" and would lose its second half here.
         return containsAny(t, {"please enter a valid youtube", "veuillez saisir une url de vidéo youtube valide",
                                "введите корректную ссылку на видео youtube"});
       },
       {"Please enter a valid YouTube video URL", "Veuillez saisir une URL de vidéo YouTube valide",
        "Пожалуйста, введите корректную ссылку на видео YouTube"}},
      {[](std::string_view t) {
         // The phrases leave out the start of the sentence, so a different introduction before
         // them doesn't prevent a match.
         return containsAny(t, {"strategy transcript or summary notes", "transcription ou des notes de stratégie",
                                "расшифровку стратегии или заметки"});
       },
       {"Please enter a strategy transcript or summary notes.",
        "Veuillez saisir une transcription ou des notes de stratégie.",
        "Пожалуйста, введите расшифровку стратегии или заметки."}},
      {[](std::string_view t) {
         // The French words are tested separately because other words may stand between them, as
         // in "Le solde de votre compte IA est insuffisant".
         return containsAny(t, {"insufficient balance", "insufficient_balance"}) ||
                (exceptionTextContains(t, "solde") && exceptionTextContains(t, "insuffisant")) || exceptionTextContains(t, "недостаточно средств");
       },
       {"Your AI account has insufficient balance. Please top up your balance or switch to another AI model.",
        "Le solde de votre compte IA est insuffisant. Veuillez recharger votre solde ou choisir un autre modèle "
        "d'IA.",
        "На вашем счете ИИ недостаточно средств. Пожалуйста, пополните баланс или выберите другую модель ИИ."}},
      {[](std::string_view t) { return containsAny(t, {"insufficient_quota", "quota exceeded", "resource_exhausted"}); },
       {"Resource exhausted", "Ressource épuisée", "Ресурс исчерпан"}},
      {[](std::string_view t) {
         // The quota rule above comes first, so "Too many requests: quota exceeded" is reported as
         // an exhausted resource and not as a short burst that passes in seconds.
         return containsAny(t, {"too many requests", "rate limit", "burst", "limite de requêtes dépassé",
                                "слишком много запросов"});
       },
       {"Too many requests sent in a short period. Please wait a few seconds before trying again.",
        "Trop de requêtes envoyées en peu de temps. Veuillez patienter quelques secondes avant de réessayer.",
        "Слишком много запросов за короткое время. Пожалуйста, подождите несколько секунд перед повторной "
        "попыткой."}},
      {[](std::string_view t) {
         // "api key" by itself is not enough, it needs a word that tells of a problem: "API key is
         // missing" passes, "API key saved" does not.
         return containsAny(t, {"invalid_api_key", "incorrect api key", "clé api configurée est invalide",
                                "clé api requise", "api key is required"}) ||
                (exceptionTextContains(t, "api key") &&
                 containsAny(t, {"required", "missing", "requise", "manquante", "не указан", "нужен ключ"})) ||
                exceptionTextContains(t, "byok_key_required");
       },
       {"Your API key is invalid or has expired. Please update it in the settings.",
        "Votre clé API est invalide ou a expiré. Veuillez la mettre à jour dans les paramètres.",
        "Ваш API-ключ недействителен или срок его действия истёк. Пожалуйста, обновите его в настройках."}},
      {[](std::string_view t) { return containsAny(t, {"503", "high demand", "spikes in demand", "forte demande"}); },
       {"This model is currently experiencing high demand. Spikes in demand are usually temporary. Please try again "
        "later.",
        "Ce modèle connaît actuellement une forte demande. Ces pics sont généralement temporaires. Veuillez "
        "réessayer plus tard.",
        "Эта модель сейчас испытывает высокую нагрузку. Пиковые нагрузки обычно временны. Пожалуйста, попробуйте "
        "позже."}},
      {[](std::string_view t) {
         // "model_not_found" is matched with its underscores; the same words separated by spaces
         // don't pass.
         return containsAny(t, {"no longer available", "model_not_found", "modèle d'ia sélectionné est obsolète",
                                "устарела или недоступна"});
       },
       {"The selected AI model is deprecated or no longer available. Please select another model in settings.",
        "Le modèle d'IA sélectionné est obsolète ou indisponible. Veuillez en choisir un autre dans les paramètres.",
        "Выбранная модель ИИ устарела или недоступна. Пожалуйста, выберите другую модель в настройках."}},
      {[](std::string_view t) {
         // Stands before the connection rule, so "SocketException: connection timed out" is shown
         // as an exceeded deadline and not as a missing internet connection.
         return containsAny(t, {"timeout", "timed out", "délai d'attente dépassé", "gateway timeout", "connecttimeout",
                                "receivetimeout", "sendtimeout", "время ожидания истекло"});
       },
       {"Deadline exceeded", "Délai d'attente dépassé", "Время ожидания истекло"}},
      {[](std::string_view t) {
         // Stands before the permission rule, which takes "unauthorized": "Unauthorized: JWT
         // expired" asks for a new sign-in, while "Unauthorized" alone is a denied permission.
         return containsAny(t, {"cannot close position: user is not authenticated",
                                "cannot modify position: user is not authenticated",
                                "cannot delete working order: user is not authenticated", "unauthenticated",
                                "not authenticated", "non authentifié", "jwt expired", "token is expired",
                                "session expired", "invalid claim", "invalid jwt"});
       },
       {"Unauthenticated", "Non authentifié", "Требуется аутентификация"}},
      {[](std::string_view t) {
         return containsAny(t, {"permission denied", "permission refusée", "insufficient permissions",
                                "insufficient privilege", "unauthorized", "доступ запрещен", "403 forbidden"});
       },
       {"Permission denied", "Permission refusée", "Доступ запрещен"}},
      {[](std::string_view t) {
         // Text that also contains "video" has been taken by the video rule: "Video temporarily
         // unavailable" doesn't get this far.
         return containsAny(t, {"temporarily unavailable", "cloud provider error", "service indisponible",
                                "сервис временно недоступен", "502 bad gateway", "failed to control strategy"});
       },
       {"Service unavailable", "Service indisponible", "Сервис недоступен"}},
      {[](std::string_view t) {
         // The French phrase has a straight apostrophe. lowerCase does not convert a typographic
         // one, so text written with that would not match.
         return containsAny(t, {"failed to generate strategy response", "could not extract valid strategy json",
                                "impossible d'extraire une configuration"});
       },
       {"Could not extract a valid strategy configuration from the AI analysis.",
        "Impossible d'extraire une configuration de stratégie valide à partir de l'analyse de l'IA.",
        "Не удалось извлечь корректную конфигурацию стратегии из анализа ИИ."}},
      {[](std::string_view t) {
         // Some of these, such as "socketexception" and "clientexception", are also markers in
         // isTechnicalArtifact. The rules are tried before that check, so the user reads about the
         // connection and not the general fallback.
         return containsAny(t, {"socketexception", "network unreachable", "failed host lookup", "connection refused",
                                "network error", "network request failed", "xmlhttprequest", "clientexception",
                                "handshakeexception", "certificate_verify_failed", "pas de connexion",
                                "erreur réseau", "ошибка сети", "нет подключения к интернету"});
       },
       {"No internet connection", "Aucune connexion Internet", "Нет подключения к интернету"}},
  };
  return kRules;
}

// Texts chosen by the type name alone; the error's own message is not used for these types. The
// keys are views of string literals, which last as long as the program, so the map owns no key
// text.
const std::map<std::string_view, Tr>& fixedTexts() {
  static const std::map<std::string_view, Tr> kTexts = {
      {"EmailAlreadyInUseException", {"Email already in use", "E-mail déjà utilisé", "Этот email уже используется"}},
      {"WrongPasswordException", {"Wrong password", "Mot de passe incorrect", "Неверный пароль"}},
      {"InvalidCredentialsException",
       {"Wrong e-mail or password.", "E-mail ou mot de passe incorrect.", "Неверный email или пароль."}},
      {"UserNotFoundException", {"User not found", "Utilisateur introuvable", "Пользователь не найден"}},
      {"EmailRateLimitExceededException",
       {"Too many attempts for this email. Please try again later.",
        "Trop de tentatives pour cet e-mail. Veuillez réessayer plus tard.",
        "Слишком много попыток для этого email. Повторите попытку позже."}},
      {"EmailNotConfirmedException",
       {"Email address has not been confirmed.", "L'adresse e-mail n'a pas été confirmée.",
        "Адрес email не подтвержден."}},
      {"PhoneNotConfirmedException",
       {"Phone number has not been confirmed.", "Le numéro de téléphone n'a pas été confirmé.",
        "Номер телефона не подтвержден."}},
      {"AuthOperationException", {"Unauthenticated", "Non authentifié", "Требуется аутентификация"}},
      {"UnauthenticatedException", {"Unauthenticated", "Non authentifié", "Требуется аутентификация"}},
      {"PermissionException", {"Permission denied", "Permission refusée", "Доступ запрещен"}},
      {"DeadlineExceededException", {"Deadline exceeded", "Délai d'attente dépassé", "Время ожидания истекло"}},
      {"PreconditionException",
       {"Precondition failed", "Échec de la condition préalable", "Условие выполнения не соблюдено"}},
      {"InternalException", {"Internal error", "Erreur interne", "Внутренняя ошибка"}},
      {"InvalidArgumentException", {"Invalid argument", "Argument invalide", "Недопустимый аргумент"}},
      {"ResourceExhaustedException", {"Resource exhausted", "Ressource épuisée", "Ресурс исчерпан"}},
      {"UnavailableException", {"Service unavailable", "Service indisponible", "Сервис недоступен"}},
      {"NotFoundException", {"Item not found", "Élément introuvable", "Элемент не найден"}},
      {"SupabaseException", {"Database error", "Erreur de base de données", "Ошибка базы данных"}},
      {"InsufficientPrivilegeException",
       {"You do not have permission to perform this action.",
        "Vous n'avez pas l'autorisation d'effectuer cette action.",
        "У вас недостаточно прав для выполнения этого действия."}},
      {"InvalidTextRepresentationException",
       {"Invalid input format.", "Format d'entrée invalide.", "Неверный формат ввода."}},
      {"UniqueViolationException",
       {"This record already exists.", "Cet enregistrement existe déjà.", "Эта запись уже существует."}},
      {"ForeignKeyViolationException",
       {"Operation failed due to related data constraints.",
        "L'opération a échoué en raison de contraintes de données associées.",
        "Операция не выполнена из-за ограничений связанных данных."}},
      {"NotNullViolationException",
       {"A required field is missing.", "Un champ obligatoire est manquant.", "Отсутствует обязательное поле."}},
      {"CheckViolationException",
       {"Data validation failed.", "La validation des données a échoué.", "Ошибка валидации данных."}},
      {"SerializationFailureException",
       {"A transaction error occurred. Please try again.", "Une erreur de transaction est survenue. Veuillez réessayer.",
        "Произошла ошибка транзакции. Попробуйте снова."}},
      {"DeadlockDetectedException",
       {"System busy (deadlock). Please try again.", "Système occupé (interblocage / deadlock). Veuillez réessayer.",
        "Система перегружена (взаимная блокировка). Попробуйте снова."}},
      {"RaiseException",
       {"An explicit error was raised by the database.", "Une erreur explicite a été renvoyée par la base de données.",
        "База данных вернула явную ошибку."}},
      {"ReadOnlySqlTransactionException",
       {"Cannot write to database in read-only mode.",
        "Impossible d'écrire dans la base de données en mode lecture seule.",
        "Невозможно выполнить запись в базу данных в режиме «только чтение»."}},
      {"QueryCanceledException", {"The query was canceled.", "La requête a été annulée.", "Запрос был отменен."}},
      {"LockNotAvailableException",
       {"Could not acquire lock. Please try again.", "Impossible d'obtenir le verrou. Veuillez réessayer.",
        "Не удалось установить блокировку. Попробуйте снова."}},
      {"HttpConnectionTimeoutException",
       {"Connection timed out", "Délai de connexion dépassé", "Время ожидания соединения истекло"}},
      {"HttpSendTimeoutException", {"Send timed out", "Délai d'envoi dépassé", "Время ожидания отправки истекло"}},
      {"HttpReceiveTimeoutException",
       {"Receive timed out", "Délai de réception dépassé", "Время ожидания ответа истекло"}},
      {"HttpBadCertificateException", {"Bad certificate", "Certificat invalide", "Недействительный сертификат"}},
      {"HttpBadResponseException",
       {"Bad response from server", "Réponse invalide du serveur", "Некорректный ответ сервера"}},
      {"HttpCancelException", {"Request cancelled", "Requête annulée", "Запрос отменен"}},
      {"HttpConnectionErrorException", {"Connection error", "Erreur de connexion", "Ошибка соединения"}},
      {"HttpUnknownException", {"Unknown error", "Erreur inconnue", "Неизвестная ошибка"}},
      {"StrategyLockedException",
       {"This strategy is locked because it is used by other users.",
        "Cette stratégie est verrouillée car elle est utilisée par d'autres utilisateurs.",
        "Эта стратегия заблокирована, так как ее используют другие пользователи."}},
      {"RealTradingBlockedException",
       {"Real trading is disabled in this environment.", "Le trading réel est désactivé dans cet environnement.",
        "Реальная торговля отключена в этой среде."}},
  };
  return kTexts;
}

// A free message of an error: without technical prefixes, then a fixed text when a rule applies;
// an empty or technical message gives `otherwise`.
std::string freeMessageText(std::string_view message, Language language, const Tr& otherwise) {
  // The cleaned copy keeps its letter case because it may be the result: "Exception: Position
  // already closed" is returned as "Position already closed", in the language it came in.
  const std::string cleaned = stripTechnicalPrefixes(message);
  // Must come before the technical check, or network errors would lose their own text. A hit here
  // also beats `otherwise`: "Instance of ..." gives kFallback even when the caller passed
  // kUnknownError.
  if (auto fixed = matchKnownPhrases(cleaned, language)) return *fixed;
  if (cleaned.empty() || isTechnicalArtifact(cleaned)) return otherwise.str(language);
  return cleaned;
}

// Keeps an absent figure apart from a real zero: no value prints "?", 0 prints "0".
std::string figure(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : "?"; }

}  // namespace

// Gives callers outside this unit the fallback text, which has internal linkage here.
std::string unexpectedErrorText(Language language) { return kFallback.str(language); }

// Tells whether text looks like program internals that a user should not read. One marker anywhere
// in it is enough, whatever its letter case.
bool isTechnicalArtifact(std::string_view text) {
  const std::string lower = lowerCase(text);
  // Keep the size equal to the number of markers, and the markers in lower case. Too small a size
  // doesn't compile; too large a one adds empty views, which are found in every text, so every
  // message would count as technical.
  static constexpr std::array<std::string_view, 36> kMarkers{
      "socketexception", "httpexception", "formatexception", "typeerror", "nullcheck", "stack trace", "closure '",
      "assertion failed", "clientexception", "xmlhttprequest", "bad state", "rangeerror", "unhandled exception",
      "databaseexception", "syntaxerror", "referenceerror", "unsupported operation", "is not a subtype of",
      "cannot read properties of", "undefined is not",
      // Type names of the libraries and of the runtime that may leak into a message.
      "postgresterror", "backendexception", "autherror", "stateerror", "indexerror", "argumenterror",
      "unsupportederror", "preferencesstoreerror", "std::", "bad_alloc", "bad_optional_access", "bad_variant_access",
      "bad_function_call", "json.exception", "basic_string", "::_m_"};
  for (const auto marker : kMarkers) {
    if (exceptionTextContains(lower, marker)) return true;
  }
  return false;
}

// Gives the fixed text for a known phrase, or nullopt when the text is blank or no rule passes, so
// the caller decides what happens to unknown text. It doesn't strip prefixes; the rules search
// inside the text and don't need that.
std::optional<std::string> matchKnownPhrases(std::string_view text, Language language) {
  const std::string_view trimmed = exceptionTextTrim(text);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed.substr(0, 9) == "minified:" || trimmed.substr(0, 12) == "Instance of " ||
      exceptionTextContains(trimmed, "Instance of 'minified:")) {
    return kFallback.str(language);
  }
  // A named copy, since the rules receive views of it throughout the loop.
  const std::string lower = lowerCase(trimmed);
  for (const auto& rule : rules()) {
    if (rule.matches(lower)) return rule.text.str(language);
  }
  return std::nullopt;
}

// Unlike getExceptionStringOfText, this hands ordinary text back as nullopt, leaving the caller to
// keep its own: "Order filled" gives nullopt, "std::bad_alloc" gives the fallback.
std::optional<std::string> localizeErrorString(std::string_view text, Language language) {
  if (auto fixed = matchKnownPhrases(text, language)) return fixed;
  if (!exceptionTextTrim(text).empty() && isTechnicalArtifact(text)) return kFallback.str(language);
  return std::nullopt;
}

// For text without an exception object. "Error: HTTP 503" loses its prefix, meets the rule for
// "503" and becomes the message about high demand.
std::string getExceptionStringOfText(std::string_view text, Language language) {
  return freeMessageText(text, language, kFallback);
}

// Goes from the most certain knowledge to the least: fixed text by type, then types with a
// structure of their own, then the free message. Each branch returns, so an error is handled by
// the first one that fits.
std::string getExceptionString(const AppException& error, Language language) {
  const std::string& type = error.typeName();
  // The name must match exactly; a derived type that reports another name isn't covered by its
  // base's entry.
  if (const auto fixed = fixedTexts().find(type); fixed != fixedTexts().end()) return fixed->second.str(language);

  // An absent message is passed as empty text, which makes freeMessageText return the given
  // default.
  if (type == "UnknownException") return freeMessageText(error.message().value_or(""), language, kUnknownError);
  if (type == "GeneralException") return freeMessageText(error.message().value_or(""), language, kFallback);

  // Tries its sources in turn: resolver, cause, own message, fallback.
  if (const auto* localized = dynamic_cast<const LocalizedAppException*>(&error)) {
    if (localized->resolver()) {
      try {
        std::string resolved = localized->resolver()(languageCode(language));
        // A blank answer counts as none, so the cause and the message still get their turn.
        if (!exceptionTextTrim(resolved).empty()) return resolved;
      } catch (const std::exception& e) {
        // A resolver that throws a std::exception doesn't cost the user a message: the failure
        // goes to the debug log and the steps below continue.
        AppLog::d(std::string("LocalizedAppException resolver invocation fallback: ") + e.what(),
                  "AppExceptionExtension");
      }
    }
    // The cause speaks before this error's own message. It passes through the whole function
    // again, so nested causes are followed down to the innermost; the chain must therefore not
    // lead back to itself.
    if (localized->cause()) return getExceptionString(*localized->cause(), language);
    if (const auto message = localized->message()) return freeMessageText(*message, language, kFallback);
    return kFallback.str(language);
  }
  if (const auto* allowance = dynamic_cast<const IgAllowanceExceededException*>(&error)) {
    const Tr head{"Weekly candle allowance exceeded (IG) - Partial Data Displayed",
                  "Quota hebdomadaire de chandeliers dépassé (IG) - Données partielles affichées",
                  "Недельный лимит свечей исчерпан (IG) — отображены частичные данные"};
    const Tr remaining{" (Remaining: ", " (Restant : ", " (Осталось: "};
    const Tr consumed{", Consumed: ", ", Consommé : ", ", Использовано: "};
    // With 0 remaining, a limit of 10000 and no consumed figure, the English text ends in
    // "(Remaining: 0 / 10000, Consumed: ?)".
    return head.str(language) + remaining.str(language) + figure(allowance->remaining()) + " / " +
           figure(allowance->limit()) + consumed.str(language) + figure(allowance->candlesConsumed()) + ")";
  }
  if (type == "StreamingSubscriptionException") {
    const Tr head{"Streaming subscription failed: ", "Échec de l'abonnement au flux de données : ",
                  "Сбой потоковой подписки: "};
    // The detail loses its prefixes but is neither matched against the rules nor checked for
    // technical text: "Error: item 21 rejected" becomes "Streaming subscription failed: item 21
    // rejected".
    return head.str(language) + stripTechnicalPrefixes(error.message().value_or(""));
  }
  if (const auto* notLinked = dynamic_cast<const BrokerNotLinkedException*>(&error)) {
    const std::string broker(enumName(notLinked->broker()));
    // These two words are inserted untranslated in all three languages.
    const std::string kind = notLinked->isDemo() ? "demo" : "real";
    // English leaves the switch and uses the return below it, which also gives a result to a value
    // outside the listed languages.
    switch (language) {
      case Language::fr:
        return "Votre compte " + broker + " (" + kind + ") n'est pas lié.";
      case Language::ru:
        return "Ваш аккаунт " + broker + " (" + kind + ") не привязан.";
      case Language::en:
        break;
    }
    return "Your " + broker + " (" + kind + ") account is not linked.";
  }
  if (const auto* burst = dynamic_cast<const AiBurstRateLimitException*>(&error)) {
    const Tr tooMany{"Too many requests sent in a short period. Please wait a few seconds before trying again.",
                     "Trop de requêtes envoyées en peu de temps. Veuillez patienter quelques secondes avant de "
                     "réessayer.",
                     "Слишком много запросов за короткое время. Пожалуйста, подождите несколько секунд перед "
                     "повторной попыткой."};
    if (!burst->errorText()) return tooMany.str(language);
    // A readable text from the error is preferred; an empty or technical one falls back to the
    // same message as a missing one.
    return freeMessageText(*burst->errorText(), language, tooMany);
  }
  if (const auto* breaker = dynamic_cast<const CircuitBreakerOpenException*>(&error)) {
    // Put together here without freeMessageText, whose rule for "temporarily unavailable" would
    // shorten it to "Service unavailable" and lose the name and the waiting time.
    const Tr middle{" is temporarily unavailable. Please retry in ", " est temporairement indisponible. Veuillez réessayer dans ",
                    " временно недоступен. Пожалуйста, повторите попытку через "};
    const Tr tail{" seconds.", " secondes.", " сек."};
    // The bare count is printed and labelled as seconds, so pause() has to be in that unit.
    return breaker->name() + middle.str(language) + std::to_string(breaker->pause().count()) + tail.str(language);
  }
  if (type == "MarketDataRateLimitException") {
    return freeMessageText(error.message().value_or(""), language, kFallback);
  }
  // A member without a text of its own: its message as any raw text, else the fallback.
  return freeMessageText(error.message().value_or(""), language, kFallback);
}

// Accepts null and gives the fallback for it. The dynamic type decides the rest: an AppException
// takes the detailed path, while another exception is judged by its what() text alone.
std::string getExceptionString(const std::exception* error, Language language) {
  if (error == nullptr) return kFallback.str(language);
  if (const auto* app = dynamic_cast<const AppException*>(error)) return getExceptionString(*app, language);
  return getExceptionStringOfText(error->what(), language);
}

// For errors carried out of a catch block or from another thread. Rethrowing is how the standard
// library lets the object behind an exception_ptr be reached by type.
std::string getExceptionString(const std::exception_ptr& error, Language language) {
  // Needed before the rethrow, because std::rethrow_exception with a null pointer is undefined
  // behavior.
  if (!error) return kFallback.str(language);
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // The address is used only while the handler runs and the result is a string of its own, so
    // nothing refers to the exception afterwards.
    return getExceptionString(&e, language);
  } catch (...) {
    // Reached by thrown values that don't derive from std::exception, such as an int, which offer
    // no text to read.
    return kFallback.str(language);
  }
}

}  // namespace zedevid
