/*
 * Holds the fixed wording of the copilot chat as compile-time constants: messages for the user in
 * three languages, and instructions that tell the model which language to answer in. Each Tr lists
 * its strings as English, French, Russian, and that order has to be kept. Messages with a variable
 * part are split into a start and an end, and the caller puts the name, error, label or status
 * between them. The spaces, quote marks and line breaks at the cut belong to the constants, so the
 * inserted value is passed bare.
 */
#pragma once

// What the copilot conversation itself writes, in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::ai_chat_texts {

// Adjacent literals join into one string, so the commas, not the line breaks, separate the
// languages. A lost comma would merge two languages and shift the ones after it.
inline constexpr Tr kGreeting{
    "What strategy would you like to build today? You can describe it in simple terms, and I will suggest the market, "
    "entry/exit conditions, and parameters for you. Even if you are not accurate, I will decide everything and "
    "generate a working strategy.",
    "Quelle stratégie souhaitez-vous créer aujourd'hui ? Décrivez-la en termes simples, et je vous suggérerai le "
    "marché, les conditions d'entrée/sortie et les paramètres. Même si vous n'êtes pas précis, je déciderai de tout et "
    "générerai une stratégie opérationnelle.",
    "Какую стратегию вы хотите создать сегодня? Опишите её простыми словами, и я предложу рынок, условия входа/выхода и "
    "параметры. Даже если описание не будет точным, я определю все детали и сформирую рабочую стратегию."};
// <name> follows, then kCreatedEnd.
inline constexpr Tr kCreatedStart{"✅ Strategy Generated Successfully!\n\nI have created \"",
                                  "✅ Stratégie générée avec succès !\n\nJ'ai créé « ",
                                  "✅ Стратегия успешно создана!\n\nЯ создал «"};
inline constexpr Tr kCreatedEnd{
    "\" and saved it to your database.\n\nTap the button below to open it in the Strategy Builder!",
    " » et l'ai enregistrée dans votre base de données.\n\nAppuyez sur le bouton ci-dessous pour l'ouvrir dans le "
    "Créateur de stratégies !",
    "» и сохранил её в вашей базе данных.\n\nНажмите кнопку ниже, чтобы открыть её в Конструкторе стратегий!"};
// Cut around the name like the created pair, so the two can be assembled by the same code.
inline constexpr Tr kUpdatedStart{"✅ Strategy Updated Successfully!\n\nI have updated \"",
                                  "✅ Stratégie mise à jour avec succès !\n\nJ'ai mis à jour « ",
                                  "✅ Стратегия успешно обновлена!\n\nЯ обновил «"};
// Unlike kCreatedEnd, this one mentions no button.
inline constexpr Tr kUpdatedEnd{"\" and saved your changes.", " » et enregistré vos modifications.",
                                "» и сохранил ваши изменения."};
// <error> follows, then kSaveFailedEnd.
inline constexpr Tr kSaveFailedStart{
    "❌ Strategy Generation Failed!\n\nI generated the strategy data, but encountered an error saving it to your "
    "workspace:\n",
    "❌ Échec de la génération de la stratégie !\n\nLes données de la stratégie ont été générées, mais une erreur est "
    "survenue lors de l'enregistrement dans votre espace de travail :\n",
    "❌ Ошибка генерации стратегии!\n\nДанные стратегии сформированы, но возникла ошибка при сохранении в рабочее "
    "пространство:\n"};
// The start ends with a line break and this begins with a blank line, so the error text stands on
// lines of its own between them.
inline constexpr Tr kSaveFailedEnd{"\n\nPlease try refining your prompt or asking the assistant again.",
                                   "\n\nVeuillez affiner votre invite ou réessayer.",
                                   "\n\nПожалуйста, уточните ваш запрос или попробуйте снова."};
// The name follows, then kFastPathEnd, which closes the quotation.
inline constexpr Tr kFastPathStart{"Strategy \"", "Stratégie « ", "Стратегия «"};
// The zero is fixed text, not a counted value, so this sentence is true only for a strategy made
// without a request to the AI.
inline constexpr Tr kFastPathEnd{"\" created instantly via local transpiler (0 tokens used).",
                                 " » créée instantanément via le transpilateur local (0 token utilisé).",
                                 "» мгновенно создана локальным транслятором (0 токенов)."};
// A heading that ends at its colon, with no space or line break; the code that adds the items has
// to bring the separator.
inline constexpr Tr kFastPathLeftOut{"Not carried over from the script:", "Non repris du script :",
                                     "Не перенесено из скрипта:"};
// Ends with a space so that the reason can follow directly.
inline constexpr Tr kPineRefused{"The local converter could not convert this script: ",
                                 "Le convertisseur local n'a pas pu convertir ce script : ",
                                 "Локальный конвертер не смог преобразовать этот скрипт: "};
// Begins with a space and a new sentence, so the reason before it should carry its own full stop.
// It also announces that the script goes on to the AI, which makes it wrong for a refusal that
// ends there.
inline constexpr Tr kPineRefusedEnd{" Sending it to the AI instead.", " Envoi à l'IA à la place.", " Скрипт отправлен ИИ."};
// About the user's own pace of requests, whereas kHighDemand is about load on the model; the
// advice differs, seconds here and later there.
inline constexpr Tr kBurst{
    "Too many requests sent in a short period. Please wait a few seconds before trying again.",
    "Trop de requêtes envoyées en peu de temps. Veuillez patienter quelques secondes avant de réessayer.",
    "Слишком много запросов за короткое время. Пожалуйста, подождите несколько секунд перед повторной попыткой."};
inline constexpr Tr kHighDemand{
    "This model is currently experiencing high demand. Spikes in demand are usually temporary. Please try again later.",
    "Ce modèle connaît actuellement une forte demande. Ces pics sont généralement temporaires. Veuillez réessayer plus "
    "tard.",
    "Эта модель сейчас испытывает высокую нагрузку. Пиковые нагрузки обычно временны. Пожалуйста, попробуйте позже."};
// Names both the key and the model, because a general server error does not tell which of them is
// at fault.
inline constexpr Tr kServerError{
    "The AI server encountered an error. Please verify your API key and selected model.",
    "Le serveur IA a rencontré une erreur. Veuillez vérifier votre clé API et le modèle sélectionné.",
    "Сервер ИИ столкнулся с ошибкой. Пожалуйста, проверьте ваш API-ключ и выбранную модель."};
// For a key that was refused; a key that was never entered has its own text in kKeyRequiredStart
// and kKeyRequiredEnd.
inline constexpr Tr kInvalidKey{
    "Your API key is invalid or has expired. Please update it in the settings.",
    "Votre clé API est invalide ou a expiré. Veuillez la mettre à jour dans les paramètres.",
    "Ваш API-ключ недействителен или срок его действия истёк. Пожалуйста, обновите его в настройках."};
// <label> follows, then kKeyRequiredEnd.
inline constexpr Tr kKeyRequiredStart{"An API key for ", "Une clé API pour ", "Для работы с "};
// Russian builds the sentence the other way round, with the label before the words for the key, so
// the split has to suit all three word orders. The label Demo gives: An API key for Demo is
// required.
inline constexpr Tr kKeyRequiredEnd{" is required. Please add your AI key to continue.",
                                    " est requise. Veuillez ajouter votre clé d'IA pour continuer.",
                                    " нужен API-ключ. Пожалуйста, добавьте свой ключ ИИ, чтобы продолжить."};
// For a reply that came without text, as opposed to kProviderUnreadable, where the reply itself
// could not be read.
inline constexpr Tr kNoText{"Error: No text generated.", "Erreur : aucun texte généré.", "Ошибка: текст не сформирован."};
// Stands where a strategy block that cannot be read (cut off, not JSON) began.
inline constexpr Tr kNoValidStrategy{
    "⚠️ This reply holds no complete strategy (its JSON is cut off or cannot be read), so nothing was saved. "
    "Please ask again, perhaps for a simpler strategy.",
    "⚠️ Cette réponse ne contient aucune stratégie complète (son JSON est tronqué ou illisible) : rien n'a été "
    "enregistré. Veuillez redemander, par exemple une stratégie plus simple.",
    "⚠️ В этом ответе нет полной стратегии (её JSON обрезан или не читается), поэтому ничего не сохранено. "
    "Пожалуйста, спросите ещё раз, например о более простой стратегии."};
// <status> follows, then kProviderStatusEnd.
inline constexpr Tr kProviderStatusStart{"The AI provider answered with an error (HTTP ",
                                         "Le fournisseur d'IA a répondu par une erreur (HTTP ",
                                         "Поставщик ИИ ответил ошибкой (HTTP "};
// Closes the bracket opened in the start text, so the status goes in as a bare number: 503 gives
// (HTTP 503). From here to kCancelled the texts state that nothing was saved, so they may be shown
// only when the failure came before any save.
inline constexpr Tr kProviderStatusEnd{"). Nothing was saved. Please try again in a moment or choose another model.",
                                       "). Rien n'a été enregistré. Veuillez réessayer dans un instant ou choisir un "
                                       "autre modèle.",
                                       "). Ничего не сохранено. Попробуйте ещё раз чуть позже или выберите другую модель."};
inline constexpr Tr kProviderUnreadable{
    "The AI provider's reply could not be read. Nothing was saved. Please try again.",
    "La réponse du fournisseur d'IA est illisible. Rien n'a été enregistré. Veuillez réessayer.",
    "Ответ поставщика ИИ не удалось прочитать. Ничего не сохранено. Попробуйте ещё раз."};
// Suggests a faster model because the wait for an answer is limited, and the same slow model may
// run into that limit again.
inline constexpr Tr kProviderTimedOut{
    "The AI provider did not answer in time. Nothing was saved. Please try again or choose a faster model.",
    "Le fournisseur d'IA n'a pas répondu à temps. Rien n'a été enregistré. Veuillez réessayer ou choisir un modèle "
    "plus rapide.",
    "Поставщик ИИ не ответил вовремя. Ничего не сохранено. Попробуйте ещё раз или выберите более быструю модель."};
// Mentions the address because a wrong one fails in the same way as a server that is down.
inline constexpr Tr kProviderUnreachable{
    "The AI provider could not be reached. Nothing was saved. Please check the provider's address and try again.",
    "Le fournisseur d'IA est injoignable. Rien n'a été enregistré. Vérifiez l'adresse du fournisseur et réessayez.",
    "Не удалось связаться с поставщиком ИИ. Ничего не сохранено. Проверьте адрес поставщика и попробуйте снова."};
// The 20 seconds are written out in each language and are not computed. If the length of the pause
// changes, the three strings have to be changed by hand. Nothing was sent is accurate here, since
// a paused request is reported without going out.
inline constexpr Tr kProviderPaused{
    "The AI service failed several times in a row, so requests to it are paused for about 20 seconds. Nothing was "
    "sent and nothing was saved. Please try again shortly.",
    "Le service d'IA a échoué plusieurs fois de suite : ses requêtes sont suspendues pendant environ 20 secondes. "
    "Rien n'a été envoyé ni enregistré. Veuillez réessayer dans un instant.",
    "Сервис ИИ несколько раз подряд не ответил, поэтому запросы к нему приостановлены примерно на 20 секунд. "
    "Ничего не отправлено и не сохранено. Попробуйте ещё раз чуть позже."};
// Says that nothing was saved but not that nothing was sent, because a request may already be
// under way when the user cancels.
inline constexpr Tr kCancelled{"Request cancelled. Nothing was saved.", "Demande annulée. Rien n'a été enregistré.",
                               "Запрос отменён. Ничего не сохранено."};

// The directives are plain strings, not Tr, because they speak to the model and the caller picks
// one by language. The leading blank line and the square brackets set the directive apart from the
// text it is appended to.
inline constexpr const char* kDirectiveEn =
    "\n\n[MANDATORY SYSTEM DIRECTIVE: You MUST communicate, explain, summarize, and answer in ENGLISH.]";
// Stricter than the English directive: it adds "exclusively" and a second sentence, and gives the
// language's own name as well.
inline constexpr const char* kDirectiveFr =
    "\n\n[MANDATORY SYSTEM DIRECTIVE: You MUST communicate, explain, summarize, and answer exclusively in FRENCH "
    "(Français). Provide all commentary and responses in French.]";
// Same wording as kDirectiveFr apart from the language, so a change to one belongs in the other
// too.
inline constexpr const char* kDirectiveRu =
    "\n\n[MANDATORY SYSTEM DIRECTIVE: You MUST communicate, explain, summarize, and answer exclusively in RUSSIAN "
    "(Русский язык). Provide all commentary and responses in Russian.]";

}  // namespace zedevid::ai_chat_texts
