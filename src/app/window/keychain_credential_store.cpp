/*
 * Keeps secrets as items of the desktop keychain and turns QtKeychain's asynchronous jobs into
 * blocking calls. The store's methods go through keychainRead, keychainWrite and keychainRemove to
 * runKeychainJob, which posts each job to one shared thread and waits for its answer under a
 * deadline. Beside the secrets lies a JSON list of their keys, extended before a new secret is
 * stored and shortened after one is removed. openCredentialStore probes the keychain first and
 * falls back to a private file.
 */
#include "app/window/keychain_credential_store.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>

#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr const char* kKeychainStoreTag = "KeychainCredentialStore";
// The store's own items; callers' keys never take these names.
constexpr const char* kKeychainIndexKey = "#keys";
constexpr const char* kKeychainProbeKey = "#probe";

struct KeychainReply {
  QKeychain::Error error = QKeychain::NoError;
  QString message;
  QByteArray data;
};

// One waiting call: the answer, and whether the caller stopped waiting for it.
struct KeychainPending {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  bool abandoned = false;
  KeychainReply reply;
};

// The one thread of the process that starts QtKeychain jobs: its job queue belongs to the thread of
// the first job and is not thread-safe. It stops with the application object.
class KeychainJobThread {
 public:
  // Made at the first call; the function static gives one object even when threads race here. It
  // is not deleted, so running() can still be asked after the stop.
  static KeychainJobThread* instance() {
    static KeychainJobThread* const thread = [] {
      auto* made = new KeychainJobThread();
      qAddPostRoutine([] { KeychainJobThread::stopInstance(); });
      return made;
    }();
    return thread;
  }

  QObject* context() const { return context_; }
  bool running() const { return running_.load(); }
  // Calls whose answer has not come though their caller gave up; the queue is blocked behind them.
  std::atomic<int> unanswered{0};

 private:
  KeychainJobThread() : thread_(new QThread()), context_(new QObject()) {
    thread_->setObjectName(QStringLiteral("keychain"));
    context_->moveToThread(thread_);
    thread_->start();
    running_ = true;
  }

  // The exchange lets one call through and turns later ones away. The context object goes only
  // after wait() returns, because Qt forbids deleting an object whose thread may still be
  // delivering events to it.
  static void stopInstance() {
    KeychainJobThread* self = instance();
    if (!self->running_.exchange(false)) return;
    self->thread_->quit();
    self->thread_->wait();
    delete self->context_;
    delete self->thread_;
    self->context_ = nullptr;
    self->thread_ = nullptr;
  }

  QThread* thread_;
  QObject* context_;
  std::atomic<bool> running_{false};
};

enum class KeychainOperation { read, write, remove };

const char* keychainOperationName(KeychainOperation operation) {
  switch (operation) {
    case KeychainOperation::read: return "read";
    case KeychainOperation::write: return "write";
    case KeychainOperation::remove: return "remove";
  }
  return "use";
}

// Runs one job on the keychain thread and blocks the caller until its answer or the deadline. A
// returned reply may still carry a keychain error, which the callers judge; a throw from here
// means that no answer was obtained.
KeychainReply runKeychainJob(const std::string& service, KeychainOperation operation, const std::string& key,
                             const QByteArray& data, std::chrono::milliseconds timeout) {
  const std::string what = std::string("desktop keychain: cannot ") + keychainOperationName(operation) + " \"" + key + "\": ";
  if (QCoreApplication::instance() == nullptr) throw std::runtime_error(what + "the program has no application object");
  KeychainJobThread* thread = KeychainJobThread::instance();
  if (!thread->running()) throw std::runtime_error(what + "the program is ending");
  // Jobs run one behind another, so a new one would only wait out its own timeout behind the stuck
  // one. With a 30 s timeout and an answer after 45 s, the count is 1 for the 15 s between, and
  // calls made then throw here at once.
  if (thread->unanswered.load() > 0) throw std::runtime_error(what + "an earlier request is still unanswered");

  // Shared with the job's callbacks, so an answer that arrives after this function has thrown
  // still finds memory to write to.
  auto pending = std::make_shared<KeychainPending>();
  const QString serviceName = QString::fromStdString(service);
  const QString keyName = QString::fromStdString(key);
  const bool posted = QMetaObject::invokeMethod(
      thread->context(),
      [pending, thread, operation, serviceName, keyName, data] {
        QKeychain::Job* job = nullptr;
        switch (operation) {
          case KeychainOperation::read: job = new QKeychain::ReadPasswordJob(serviceName); break;
          case KeychainOperation::write: {
            auto* writeJob = new QKeychain::WritePasswordJob(serviceName);
            // Binary: any bytes, of any length, come back as they were written.
            writeJob->setBinaryData(data);
            job = writeJob;
            break;
          }
          case KeychainOperation::remove: job = new QKeychain::DeletePasswordJob(serviceName); break;
        }
        // The job deletes itself after finished, so the handler below copies out everything it
        // needs.
        job->setAutoDelete(true);
        // Without a keychain backend the job fails instead of storing the secret unencrypted.
        job->setInsecureFallback(false);
        job->setKey(keyName);
        QObject::connect(job, &QKeychain::Job::finished, [pending, thread](QKeychain::Job* finished) {
          KeychainReply reply{finished->error(), finished->errorString(), {}};
          if (auto* readJob = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) reply.data = readJob->binaryData();
          std::lock_guard<std::mutex> lock(pending->mutex);
          pending->reply = std::move(reply);
          pending->done = true;
          // Checked under the mutex: a call that gave up has added one to the count, and its late
          // answer takes that one back.
          if (pending->abandoned) thread->unanswered.fetch_sub(1);
          pending->answered.notify_all();
        });
        job->start();
      },
      Qt::QueuedConnection);
  if (!posted) throw std::runtime_error(what + "the keychain thread does not run");

  std::unique_lock<std::mutex> lock(pending->mutex);
  if (!pending->answered.wait_for(lock, timeout, [&] { return pending->done; })) {
    pending->abandoned = true;
    thread->unanswered.fetch_add(1);
    throw std::runtime_error(what + "no answer within " + std::to_string(timeout.count()) + " ms");
  }
  return std::move(pending->reply);
}

[[noreturn]] void throwKeychainFailure(KeychainOperation operation, const std::string& key, const KeychainReply& reply) {
  throw std::runtime_error(std::string("desktop keychain: cannot ") + keychainOperationName(operation) + " \"" + key +
                           "\": " + reply.message.toStdString() + " (error " + std::to_string(static_cast<int>(reply.error)) +
                           ")");
}

// Gives nullopt only for an item that does not exist; an item holding zero bytes gives an empty
// string. Other errors throw.
std::optional<std::string> keychainRead(const std::string& service, const std::string& key, std::chrono::milliseconds timeout) {
  const KeychainReply reply = runKeychainJob(service, KeychainOperation::read, key, {}, timeout);
  if (reply.error == QKeychain::EntryNotFound) return std::nullopt;
  if (reply.error != QKeychain::NoError) throwKeychainFailure(KeychainOperation::read, key, reply);
  return std::string(reply.data.constData(), static_cast<std::size_t>(reply.data.size()));
}

void keychainWrite(const std::string& service, const std::string& key, const std::string& value,
                   std::chrono::milliseconds timeout) {
  const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
  const KeychainReply reply = runKeychainJob(service, KeychainOperation::write, key, bytes, timeout);
  if (reply.error != QKeychain::NoError) throwKeychainFailure(KeychainOperation::write, key, reply);
}

// An item that is already gone counts as removed. remove() and clear() rely on this to finish work
// that an earlier failure cut short.
void keychainRemove(const std::string& service, const std::string& key, std::chrono::milliseconds timeout) {
  const KeychainReply reply = runKeychainJob(service, KeychainOperation::remove, key, {}, timeout);
  if (reply.error != QKeychain::NoError && reply.error != QKeychain::EntryNotFound) {
    throwKeychainFailure(KeychainOperation::remove, key, reply);
  }
}

// A caller's entry under the list's name would overwrite the list of keys.
void rejectReservedKeychainKey(const std::string& key) {
  if (key == kKeychainIndexKey || key == kKeychainProbeKey) {
    throw std::runtime_error("desktop keychain: the key \"" + key + "\" is the store's own");
  }
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

// No list item, or an empty one, means no keys. A list that cannot be parsed throws instead of
// passing for empty, because the next write() would then save a list of one key and lose track of
// the other entries.
std::vector<std::string> KeychainCredentialStore::loadIndex() {
  const auto text = keychainRead(service_, kKeychainIndexKey, timeout_);
  std::vector<std::string> keys;
  if (!text || text->empty()) return keys;
  Json list;
  try {
    list = decodeJson(*text);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("desktop keychain: the list of keys is unreadable: ") + e.what());
  }
  if (!list.is_array()) throw std::runtime_error("desktop keychain: the list of keys is not a list");
  for (const auto& item : list) {
    if (item.is_string()) keys.push_back(item.get<std::string>());
  }
  return keys;
}

void KeychainCredentialStore::saveIndex(const std::vector<std::string>& keys) {
  if (keys.empty()) {
    keychainRemove(service_, kKeychainIndexKey, timeout_);
    return;
  }
  Json list = Json::array();
  for (const auto& key : keys) list.push_back(key);
  keychainWrite(service_, kKeychainIndexKey, encodeJson(list), timeout_);
}

std::optional<std::string> KeychainCredentialStore::read(const std::string& key) {
  rejectReservedKeychainKey(key);
  return keychainRead(service_, key, timeout_);
}

// Writing a listed key replaces its value and leaves the list alone. A new key takes three
// keychain calls, each with its own timeout: with a and b stored, writing c reads the list, saves
// it as a, b, c and then stores the item c; if that last step fails, the list goes back to a, b.
void KeychainCredentialStore::write(const std::string& key, const std::string& value) {
  rejectReservedKeychainKey(key);
  auto keys = loadIndex();
  const bool added = std::find(keys.begin(), keys.end(), key) == keys.end();
  // Listed before it is stored: a secret is never outside the list, whatever fails in between.
  if (added) {
    keys.push_back(key);
    saveIndex(keys);
  }
  try {
    keychainWrite(service_, key, value, timeout_);
  } catch (...) {
    if (added) {
      try {
        // pop_back fits because the new key was put last. While a timed-out write is still
        // unanswered, saveIndex throws at once, so the key stays listed in case that write
        // succeeds late.
        keys.pop_back();
        saveIndex(keys);
      } catch (const std::exception&) {
        // A listed key without an item reads as absent and is removed as one.
      }
    }
    throw;
  }
}

// The item goes before its list entry: if saving the list fails, the key is still listed and a
// second remove() completes the job.
void KeychainCredentialStore::remove(const std::string& key) {
  rejectReservedKeychainKey(key);
  keychainRemove(service_, key, timeout_);
  auto keys = loadIndex();
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return;
  keys.erase(it);
  saveIndex(keys);
}

std::vector<std::string> KeychainCredentialStore::keys() { return loadIndex(); }

void KeychainCredentialStore::clear() {
  auto keys = loadIndex();
  // One at a time, the list shrinking with each: a failure leaves the rest listed for the next try.
  while (!keys.empty()) {
    keychainRemove(service_, keys.back(), timeout_);
    keys.pop_back();
    saveIndex(keys);
  }
  // After a loop that ran, the last saveIndex has already removed the list; this call matters when
  // loadIndex found a list item without keys, such as [] or an empty one.
  keychainRemove(service_, kKeychainIndexKey, timeout_);
}

// Calls the keychain functions directly, so the test entry does not appear in keys(). The first
// step that throws ends the probe, so a keychain that never answers costs one timeout, not three.
bool KeychainCredentialStore::probe(std::chrono::milliseconds timeout) {
  std::random_device random;
  const std::string token = std::to_string(random()) + "-" + std::to_string(random());
  try {
    keychainWrite(service_, kKeychainProbeKey, token, timeout);
    const auto back = keychainRead(service_, kKeychainProbeKey, timeout);
    keychainRemove(service_, kKeychainProbeKey, timeout);
    if (back != token) {
      AppLog::w("The desktop keychain did not give back what it was given", kKeychainStoreTag);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    AppLog::w("No desktop keychain", kKeychainStoreTag, e.what());
    return false;
  }
}

std::filesystem::path credentialFileBeside(const std::filesystem::path& preferencesFile) {
  return preferencesFile.parent_path() / "credentials" / "secrets.json";
}

std::unique_ptr<SecureCredentialStore> openCredentialStore(const std::filesystem::path& fallbackFile,
                                                           const std::string& service) {
  auto keychain = std::make_unique<KeychainCredentialStore>(service);
  if (!keychain->probe()) {
    AppLog::i("Secrets are kept in the private file " + fallbackFile.string(), kKeychainStoreTag);
    return std::make_unique<FileCredentialStore>(fallbackFile);
  }
  AppLog::i("Secrets are kept in the desktop keychain", kKeychainStoreTag);
  std::error_code missing;
  if (std::filesystem::exists(fallbackFile, missing)) {
    // Secrets written while no keychain ran move into it, so none stays behind in the file.
    try {
      FileCredentialStore file(fallbackFile);
      for (const auto& key : file.keys()) {
        if (const auto value = file.read(key)) keychain->write(key, *value);
      }
      // Reached only when every write above has returned; a throw before this leaves the file in
      // place, so a later start can move the entries again. The keychain is returned either way.
      std::filesystem::remove(fallbackFile);
    } catch (const std::exception& e) {
      AppLog::w("Failed to move the private file's secrets into the desktop keychain", kKeychainStoreTag, e.what());
    }
  }
  return keychain;
}

}  // namespace zedevid
