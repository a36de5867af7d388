// The development backend against hostile and broken clients: each frame or request below gets an
// answer (or its own connection closed), and the server goes on answering everyone else.

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "backend_env.h"
#include "domain/core/text.h"
#include "domain/services/url.h"
#include "support/backend/dev_server_process.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

std::string percentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A plain TCP connection to a loopback port, byte by byte.
class RawSocket {
 public:
  explicit RawSocket(unsigned short port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
  // Whether the server ends the connection within `limit` (all it sends before is read and kept).
  bool closedWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // What the server sent until it paused for `limit` or closed.
  std::string readFor(std::chrono::milliseconds limit) {
    closedWithin(limit);
    return received_;
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string received_;
};

// A realtime socket spoken to frame by frame; a read waits at most ten seconds.
class RealtimeSocket {
 public:
  RealtimeSocket(const std::string& url, const std::string& apikey) : ws_(ioc_) {
    const auto port = url.substr(url.rfind(':') + 1);
    asio::ip::tcp::resolver resolver(ioc_);
    asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", port));
    timeval tv{10, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ws_.handshake("127.0.0.1:" + port, "/realtime/v1/websocket?apikey=" + apikey + "&vsn=1.0.0");
  }

  void send(const std::string& text) { ws_.write(asio::buffer(text)); }
  void send(const Json& message) { send(message.dump()); }

  // The next message that `wanted` accepts; null when the socket ends or stays silent.
  Json next(const std::function<bool(const Json&)>& wanted) {
    for (int i = 0; i < 200; ++i) {
      beast::flat_buffer buffer;
      // A blocking read would wait for ever on a silent socket (the receive timeout only makes the
      // library poll again): the read runs on the socket's own loop for at most ten seconds.
      std::optional<beast::error_code> ec;
      ws_.async_read(buffer, [&](beast::error_code e, std::size_t) { ec = e; });
      ioc_.restart();
      ioc_.run_for(std::chrono::seconds(10));
      if (!ec) {
        beast::error_code ignored;
        ws_.next_layer().close(ignored);
        ioc_.restart();
        ioc_.run();
        return Json();
      }
      if (*ec) return Json();
      const Json m = Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (wanted(m)) return m;
    }
    return Json();
  }
  // The reply to the message with `ref`.
  Json reply(const std::string& ref) {
    return next([&](const Json& m) { return m.value("event", "") == "phx_reply" && m.value("ref", Json()) == ref; });
  }
  // Any reply at all (for frames whose ref could not be read).
  Json anyReply() {
    return next([](const Json& m) { return m.value("event", "") == "phx_reply"; });
  }

  Json join(const std::string& topic, const std::string& table, const std::string& token, const std::string& ref,
            const std::string& filter = {}) {
    Json binding{{"event", "*"}, {"schema", "public"}, {"table", table}};
    if (!filter.empty()) binding["filter"] = filter;
    send(Json{{"topic", topic}, {"event", "phx_join"}, {"ref", ref}, {"join_ref", ref},
              {"payload", {{"access_token", token}, {"config", {{"postgres_changes", Json::array({binding})}}}}}});
    return reply(ref);
  }
  // The next change of `type` on `table` for the row `id`; null when none comes.
  Json change(const std::string& table, const std::string& type, const std::string& id) {
    return next([&](const Json& m) {
      if (m.value("event", "") != "postgres_changes") return false;
      const Json& data = m["payload"]["data"];
      const Json& row = type == "DELETE" ? data["old_record"] : data["record"];
      return data["table"] == table && data["type"] == type && row.is_object() && row.value("id", Json()) == id;
    });
  }

 private:
  asio::io_context ioc_;
  websocket::stream<asio::ip::tcp::socket> ws_;
};

class HostileBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend fixture is not running";
    backend = *loaded;
  }

  void expectHealthy() {
    auto c = backend.http();
    const auto res = c.Get("/health");
    ASSERT_TRUE(res) << "the server stopped answering";
    EXPECT_EQ(res->status, 200);
  }

  httplib::Result post(const std::string& path, const std::string& body, const std::string& bearer = {}) {
    auto c = backend.http();
    return c.Post(path, backend.headers(bearer), body, "application/json");
  }

  DevBackend backend;
};

TEST_F(HostileBackend, MalformedRealtimeFramesGetAnErrorReplyAndTheServerGoesOn) {
  RealtimeSocket socket(backend.url, backend.anonKey);
  struct Case {
    const char* name;
    std::string frame;
  };
  const std::string deep = R"({"topic":"phoenix","event":"heartbeat","payload":)" + std::string(30000, '[') +
                           std::string(30000, ']') + "}";
  const std::vector<Case> cases{
      {"numeric topic", R"({"topic":1,"event":"heartbeat","ref":"1"})"},
      {"null token", R"({"topic":"realtime:a","event":"phx_join","ref":"2","payload":{"access_token":null,"config":{"postgres_changes":[{"table":7}]}}})"},
      {"numeric table", R"({"topic":"realtime:b","event":"phx_join","ref":"3","payload":{"config":{"postgres_changes":[{"table":7}]}}})"},
      {"entry that is no object", R"({"topic":"realtime:c","event":"phx_join","ref":"4","payload":{"config":{"postgres_changes":[1,"x"]}}})"},
      {"changes that are no list", R"({"topic":"realtime:d","event":"phx_join","ref":"5","payload":{"config":{"postgres_changes":"all"}}})"},
      {"payload that is no object", R"({"topic":"realtime:e","event":"phx_join","ref":"6","payload":"x"})"},
      {"numeric refresh token", R"({"topic":"realtime:e","event":"access_token","ref":"7","payload":{"access_token":5}})"},
      {"numeric ref", R"({"topic":"phoenix","event":"heartbeat","ref":8})"},
      {"not JSON", "{\"topic\":"},
      {"a list", "[1,2,3]"},
      {"nested far too deep", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    socket.send(c.frame);
    const Json answer = socket.anyReply();
    ASSERT_TRUE(answer.is_object()) << "no reply";
    EXPECT_EQ(answer["payload"]["status"], "error");
  }
  // The same socket still works.
  socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "ok"}, {"payload", Json::object()}});
  EXPECT_EQ(socket.reply("ok")["payload"]["status"], "ok");
  expectHealthy();
}

TEST_F(HostileBackend, AListenerOnSystemConfigurationsSurvivesADelete) {
  RealtimeSocket socket(backend.url, backend.anonKey);
  ASSERT_EQ(socket.join("realtime:config", "system_configurations", backend.anonKey, "1")["payload"]["status"], "ok");
  const std::string key = "hostile_probe_" + DevBackend::uniqueEmail("k").substr(2, 8);
  testing::pgExec(backend.db, "insert into public.system_configurations (key, value) values ($1, '{}'::jsonb)", {key});
  testing::pgExec(backend.db, "delete from public.system_configurations where key = $1", {key});
  const Json deleted = socket.next([&](const Json& m) {
    return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
           m["payload"]["data"]["old_record"]["key"] == key;
  });
  EXPECT_TRUE(deleted.is_object()) << "the deletion was not delivered";
  expectHealthy();
}

// A deleted strategy cannot be read again: its deletion reaches its author (also through a filter on
// the author's column), and every signed-in reader only when the strategy was published.
TEST_F(HostileBackend, AStrategysDeletionReachesItsAuthorAndPublishedOnesEveryReader) {
  const Json a = backend.signUp("rt-del-a");
  const Json b = backend.signUp("rt-del-b");
  const std::string aId = a["user"]["id"].get<std::string>();
  RealtimeSocket author(backend.url, backend.anonKey);
  RealtimeSocket reader(backend.url, backend.anonKey);
  const std::string tokenA = a["access_token"].get<std::string>();
  author.send(Json{{"topic", "realtime:own"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                   {"payload", {{"access_token", tokenA},
                                {"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"},
                                                                                {"table", "strategies"},
                                                                                {"filter", "author_id=eq." + aId}}})}}}}}});
  ASSERT_EQ(author.reply("1")["payload"]["status"], "ok");
  ASSERT_EQ(reader.join("realtime:all", "strategies", b["access_token"].get<std::string>(), "1")["payload"]["status"], "ok");

  auto deletionOf = [](RealtimeSocket& socket, const std::string& id) {
    return socket.next([&](const Json& m) {
      return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
             m["payload"]["data"]["old_record"]["id"] == id;
    });
  };
  const auto make = [&](const std::string& name, bool published) {
    return *testing::pgValue(backend.db,
                             "insert into public.strategies (author_id, name, is_published) values ($1, $2, $3) returning id",
                             {aId, name, published ? "true" : "false"});
  };
  const std::string hidden = make("Hidden", false);
  const std::string shown = make("Shown", true);
  testing::pgExec(backend.db, "delete from public.strategies where id = $1", {hidden});
  testing::pgExec(backend.db, "delete from public.strategies where id = $1", {shown});

  EXPECT_TRUE(deletionOf(author, hidden).is_object()) << "the author was not told of the deletion";
  EXPECT_TRUE(deletionOf(author, shown).is_object());
  // The reader's socket delivers in order: the published deletion comes, the hidden one never did.
  const Json seen = reader.next([&](const Json& m) {
    return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE";
  });
  ASSERT_TRUE(seen.is_object()) << "the published strategy's deletion did not reach the reader";
  EXPECT_EQ(seen["payload"]["data"]["old_record"]["id"], shown) << "the reader learnt of a strategy it never saw";
  expectHealthy();
}

TEST_F(HostileBackend, RealtimeChannelsAreCappedAndARefreshByAnotherUserClosesTheChannel) {
  const Json a = backend.signUp("rt-a");
  const Json b = backend.signUp("rt-b");
  RealtimeSocket socket(backend.url, backend.anonKey);
  const std::string tokenA = a["access_token"].get<std::string>();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(socket.join("realtime:n" + std::to_string(i), "notifications", tokenA, std::to_string(i))["payload"]["status"],
              "ok");
  }
  EXPECT_EQ(socket.join("realtime:n100", "notifications", tokenA, "100")["payload"]["status"], "error");
  // Another user's token is no refresh of this channel's: the channel ends.
  socket.send(Json{{"topic", "realtime:n0"}, {"event", "access_token"}, {"ref", "r"},
                   {"payload", {{"access_token", b["access_token"]}}}});
  const Json closed = socket.next([](const Json& m) { return m.value("topic", "") == "realtime:n0" && m["event"] == "system"; });
  EXPECT_EQ(closed["payload"]["status"], "error");
  expectHealthy();
}

// Channels of several callers share one socket: each change goes to the channels whose caller may
// read the row, also after one of them refreshed its token.
TEST_F(HostileBackend, ChannelsOfSeveralCallersOnOneSocketGetOnlyTheirOwnRows) {
  const Json a = backend.signUp("rt-mix-a");
  const Json b = backend.signUp("rt-mix-b");
  const std::string aId = a["user"]["id"].get<std::string>();
  const std::string bId = b["user"]["id"].get<std::string>();
  RealtimeSocket socket(backend.url, backend.anonKey);
  const std::vector<std::pair<std::string, std::string>> channels{{"realtime:a1", a["access_token"].get<std::string>()},
                                                                  {"realtime:b1", b["access_token"].get<std::string>()},
                                                                  {"realtime:a2", a["access_token"].get<std::string>()},
                                                                  {"realtime:anon", backend.anonKey}};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    ASSERT_EQ(socket.join(channels[i].first, "notifications", channels[i].second, std::to_string(i))["payload"]["status"], "ok")
        << channels[i].first;
  }
  const auto notify = [&](const std::string& owner, const std::string& title) {
    return *testing::pgValue(backend.db, "insert into public.notifications (user_id, title) values ($1, $2) returning id",
                             {owner, title});
  };
  // Until the last row reaches `until`, which topics each row reached; empty when it never does.
  const auto deliveries = [&](const std::string& last, const std::string& until) {
    std::map<std::string, std::set<std::string>> seen;
    for (;;) {
      const Json m = socket.next([](const Json& m) { return m.value("event", "") == "postgres_changes"; });
      if (!m.is_object()) return std::map<std::string, std::set<std::string>>{};
      const std::string id = m["payload"]["data"]["record"].value("id", "");
      seen[id].insert(m["topic"].get<std::string>());
      if (id == last && m["topic"] == until) return seen;
    }
  };
  const std::string forA = notify(aId, "for a");
  const std::string forB = notify(bId, "for b");
  const std::string markerB = notify(bId, "marker");
  auto seen = deliveries(markerB, "realtime:b1");
  ASSERT_FALSE(seen.empty()) << "B's last row never reached B's channel";
  EXPECT_EQ(seen[forA], (std::set<std::string>{"realtime:a1", "realtime:a2"}));
  EXPECT_EQ(seen[forB], (std::set<std::string>{"realtime:b1"}));
  EXPECT_EQ(seen[markerB], (std::set<std::string>{"realtime:b1"}));

  // A's second channel carries on with a new token of A (other claims): both of A's channels still
  // get A's rows, and B's channel none of them.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::string refreshed = testing::forgeToken(
      Json{{"role", "authenticated"}, {"sub", aId}, {"aud", "authenticated"}, {"exp", now + 900}, {"session_id", "another"}},
      backend.secret());
  socket.send(Json{{"topic", "realtime:a2"}, {"event", "access_token"}, {"ref", "r"}, {"payload", {{"access_token", refreshed}}}});
  // The socket's frames are taken in order: once the heartbeat is answered, the token is in place.
  socket.send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "hb"}, {"payload", Json::object()}});
  ASSERT_EQ(socket.reply("hb")["payload"]["status"], "ok");
  const std::string laterA = notify(aId, "later for a");
  const std::string markerA = notify(aId, "marker for a");
  seen = deliveries(markerA, "realtime:a2");
  ASSERT_FALSE(seen.empty()) << "A's last row never reached the refreshed channel";
  EXPECT_EQ(seen[laterA], (std::set<std::string>{"realtime:a1", "realtime:a2"}));
  EXPECT_TRUE(seen[markerA].count("realtime:a2"));
  EXPECT_FALSE(seen[markerA].count("realtime:b1"));
  expectHealthy();
}

TEST_F(HostileBackend, HostileRequestsAreAnsweredAndTheServerGoesOn) {
  const std::string secret = backend.secret();
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::string goodToken = testing::forgeToken(Json{{"role", "anon"}, {"exp", now + 600}}, secret);
  struct Case {
    const char* name;
    std::function<httplib::Result(httplib::Client&)> send;
    int status;
  };
  auto withToken = [&](const std::string& token) {
    return [this, token](httplib::Client& c) {
      return c.Get("/rest/v1/system_configurations", httplib::Headers{{"apikey", backend.anonKey},
                                                                        {"Authorization", "Bearer " + token}});
    };
  };
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<Case> cases{
      {"row write nested 100,000 deep",
       [&](httplib::Client& c) {
         return c.Post("/rest/v1/user_activity_logs", backend.headers(),
                       R"({"visitor_id":"00000000-0000-4000-8000-000000000001","event_type":"x","metadata":)" + nested + "}",
                       "application/json");
       },
       400},
      {"sign-up nested 100,000 deep",
       [&](httplib::Client& c) {
         return c.Post("/auth/v1/signup", backend.headers(),
                       R"({"email":"deep@example.test","password":"secret1","data":)" + nested + "}", "application/json");
       },
       400},
      {"procedure arguments nested deep",
       [&](httplib::Client& c) {
         return c.Post("/rest/v1/rpc/is_strategy_locked", backend.headers(), R"({"p_strategy_id":)" + nested + "}",
                       "application/json");
       },
       400},
      {"sign-in with a 1 MB address",
       [&](httplib::Client& c) {
         return c.Post("/auth/v1/token?grant_type=password", backend.headers(),
                       Json{{"email", std::string(1 << 20, 'a') + "@example.test"}, {"password", "x"}}.dump(),
                       "application/json");
       },
       400},
      {"expiry 1e300", withToken(testing::forgeToken(Json{{"role", "anon"}, {"exp", 1e300}}, secret)), 401},
      {"expiry INT64_MIN",
       withToken(testing::forgeToken(Json{{"role", "anon"}, {"exp", std::numeric_limits<std::int64_t>::min()}}, secret)),
       401},
      {"numeric role", withToken(testing::forgeToken(Json{{"role", 7}, {"exp", now + 600}}, secret)), 401},
      {"numeric subject", withToken(testing::forgeToken(Json{{"role", "authenticated"}, {"sub", 1}}, secret)), 401},
      {"trailing junk after the signature", withToken(goodToken + "=junk"), 401},
      {"padding after the signature", withToken(goodToken + "="), 401},
      {"the good token itself", withToken(goodToken), 200},
      {"the key in the query string is no filter",
       [&](httplib::Client& c) { return c.Get("/rest/v1/system_configurations?apikey=" + backend.anonKey); }, 200},
      {"a request target over the limit",
       [&](httplib::Client& c) { return c.Get("/rest/v1/system_configurations?key=eq." + std::string(20000, 'k'), backend.headers()); },
       414},
      {"headers over the limit",
       [&](httplib::Client& c) {
         auto h = backend.headers();
         h.emplace("X-Filler", std::string(70000, 'x'));
         return c.Get("/health", h);
       },
       431},
      {"a folder read from storage",
       [&](httplib::Client& c) {
         std::filesystem::create_directories(backend.dir + "/storage/avatars/hostile-folder/inner");
         return c.Get("/storage/v1/object/public/avatars/hostile-folder", backend.headers());
       },
       404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = backend.http();
    const auto res = c.send(client);
    if (c.status == 431 && !res) {
      // Closing the connection is an answer too.
    } else {
      ASSERT_TRUE(res) << "no answer";
      EXPECT_EQ(res->status, c.status) << res->body.substr(0, 300);
    }
    expectHealthy();
  }
}

TEST_F(HostileBackend, SignInLimitHoldsAgainstControlCharactersAndLinksGoOnlyToTheProgram) {
  const std::string email = DevBackend::uniqueEmail("limit");
  ASSERT_EQ(post("/auth/v1/signup", Json{{"email", email}, {"password", "right password"}}.dump())->status, 200);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", Json{{"email", email}, {"password", "wrong"}}.dump())->status, 400);
  }
  struct Case {
    const char* name;
    std::string email;
    int status;
  };
  const std::vector<Case> cases{
      {"the address itself", email, 429},
      {"upper case", toUpperAscii(email), 429},
      {"a NUL appended", email + std::string(1, '\0'), 400},
      {"a NUL and more appended", email + std::string(1, '\0') + "x", 400},
      {"a line feed appended", email + "\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(post("/auth/v1/token?grant_type=password", Json{{"email", c.email}, {"password", "right password"}}.dump())->status,
              c.status);
  }
  EXPECT_EQ(post("/auth/v1/signup", Json{{"email", "x\001y@example.test"}, {"password", "secret1"}}.dump())->status, 400);

  // Recovery links carry a redirect only to the program's own address or its link scheme: a
  // loopback port may be any local process's.
  const std::vector<std::pair<std::string, bool>> redirects{
      {"https://attacker.example/steal", false},
      {backend.url + ".attacker.example/", false},
      {"zedevid://auth/recovery", true},
      {"http://127.0.0.1:4567/callback", false},
      {backend.url + "/reset", true},
  };
  testing::PgConnection db(backend.db);
  for (const auto& [redirect, kept] : redirects) {
    SCOPED_TRACE(redirect);
    const std::string who = DevBackend::uniqueEmail("redirect");
    ASSERT_EQ(post("/auth/v1/signup", Json{{"email", who}, {"password", "secret12"}}.dump())->status, 200);
    ASSERT_EQ(post("/auth/v1/recover", Json{{"email", who}, {"redirect_to", redirect}}.dump())->status, 200);
    const auto link = db.value("select link from auth.outbox where email = $1 and kind = 'recovery' order by id desc limit 1", {who});
    ASSERT_TRUE(link);
    const auto at = link->find("redirect_to=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(percentDecode(link->substr(at + 12)) == redirect, kept) << *link;
    // A line break smuggled into the opened link's redirect splits no header: the program's address stands in.
    auto c = backend.http();
    const auto opened = c.Get(link->substr(link->find("/auth/v1/verify")) + "%0d%0aSet-Cookie:%20x=1");
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 303);
    EXPECT_FALSE(opened->has_header("Set-Cookie"));
    const std::string location = opened->get_header_value("Location");
    EXPECT_EQ(location.rfind(backend.url, 0), 0u) << location;
    EXPECT_EQ(location.find_first_of("\r\n"), std::string::npos);
  }
  expectHealthy();
}

TEST_F(HostileBackend, PasswordAndAddressChangesNeedTheCurrentPasswordAndEndTheOtherSessions) {
  const std::string email = DevBackend::uniqueEmail("change");
  const auto up = post("/auth/v1/signup", Json{{"email", email}, {"password", "first password"}}.dump());
  ASSERT_EQ(up->status, 200);
  const Json first = decodeJson(up->body);
  const Json second =
      decodeJson(post("/auth/v1/token?grant_type=password", Json{{"email", email}, {"password", "first password"}}.dump())->body);
  const std::string token = first["access_token"].get<std::string>();
  auto put = [&](const Json& body) {
    auto c = backend.http();
    return c.Put("/auth/v1/user", backend.headers(token), body.dump(), "application/json");
  };
  struct Case {
    const char* name;
    Json body;
    int status;
  };
  const std::vector<Case> cases{
      {"password without the current one", Json{{"password", "second password"}}, 400},
      {"password with a wrong current one", Json{{"password", "second password"}, {"current_password", "nope"}}, 400},
      {"address without the current password", Json{{"email", DevBackend::uniqueEmail("moved")}}, 400},
      {"metadata alone needs no password", Json{{"data", {{"k", 1}}}}, 200},
      {"password with the current one", Json{{"password", "second password"}, {"current_password", "first password"}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(put(c.body)->status, c.status);
  }
  // The session that changed it goes on; the other one's refresh token has ended.
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", first["refresh_token"]}}.dump())->status, 200);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", second["refresh_token"]}}.dump())->status, 400);
}

TEST_F(HostileBackend, ASpentRefreshTokenUsedAgainEndsItsWholeSession) {
  const Json session = backend.signUp("reuse");
  const auto rotated = post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", session["refresh_token"]}}.dump());
  ASSERT_EQ(rotated->status, 200);
  const Json next = decodeJson(rotated->body);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", session["refresh_token"]}}.dump())->status, 400);
  EXPECT_EQ(post("/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", next["refresh_token"]}}.dump())->status, 400);
}

TEST_F(HostileBackend, StorageKeepsAQuotaSniffsNothingAndRefusesADeletedAccountsToken) {
  const Json session = backend.signUp("store");
  const std::string id = session["user"]["id"].get<std::string>();
  const std::string token = session["access_token"].get<std::string>();
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(1024 * 1024, 'x');
  auto upload = [&](const std::string& name) {
    auto c = backend.http();
    return c.Post("/storage/v1/object/avatars/" + id + "/" + name, backend.headers(token), png, "image/png")->status;
  };
  ASSERT_EQ(upload("a.png"), 200);
  auto c = backend.http();
  const auto read = c.Get("/storage/v1/object/public/avatars/" + id + "/a.png", backend.headers());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("X-Content-Type-Options"), "nosniff");
  // Twenty files of a megabyte fill the quota; the next one is refused.
  int stored = 1;
  while (stored < 40 && upload("f" + std::to_string(stored) + ".png") == 200) ++stored;
  EXPECT_LT(stored, 40);
  EXPECT_GE(stored, 19);
  // Once the account is gone, its token stores nothing more.
  auto admin = backend.http();
  ASSERT_EQ(admin.Delete("/auth/v1/admin/users/" + id, backend.headers(backend.serviceKey))->status, 200);
  EXPECT_EQ(upload("late.png"), 403);
  expectHealthy();
}

TEST_F(HostileBackend, TheOAuthStandInNeverSignsInToAnAccountItDidNotLink) {
  if (backend.server.empty()) GTEST_SKIP() << "the fixture names no server program";
  const std::string victim = DevBackend::uniqueEmail("victim");
  ASSERT_EQ(post("/auth/v1/signup", Json{{"email", victim}, {"password", "victim password"}}.dump())->status, 200);
  testing::DevServerProcess server(backend.server, backend.db, backend.dir + "/storage", backend.secret(),
                                   {"--oauth-provider-url", "http://127.0.0.1:9/authorize"});
  ASSERT_FALSE(server.url().empty());
  httplib::Client c(server.url());
  auto callback = [&](const std::string& email, const std::string& subject) {
    const auto started = c.Get("/auth/v1/authorize?provider=google&code_challenge=abc&code_challenge_method=s256&redirect_to=" +
                               percentEncode("http://127.0.0.1:5555/cb"));
    EXPECT_EQ(started->status, 303);
    const std::string location = started->get_header_value("Location");
    const auto at = location.find("state=");
    const std::string state = location.substr(at + 6, location.find('&', at) - at - 6);
    const auto back = c.Get("/auth/v1/callback?state=" + state + "&email=" + percentEncode(email) + "&sub=" + subject);
    return back->get_header_value("Location");
  };
  // The victim's address, by a provider's word alone, is refused.
  EXPECT_NE(callback(victim, "google-subject-1").find("error=access_denied"), std::string::npos);
  // A new address gets a new account; the same subject later reaches that account again.
  const std::string fresh = DevBackend::uniqueEmail("fresh");
  EXPECT_NE(callback(fresh, "google-subject-2").find("code="), std::string::npos);
  EXPECT_NE(callback(fresh, "google-subject-2").find("code="), std::string::npos);
  EXPECT_EQ(testing::pgValue(backend.db, "select count(*) from auth.identities where provider_id = 'google-subject-2'"), "1");
}

TEST_F(HostileBackend, SilentAndDribblingSocketsCannotHoldTheServer) {
  if (backend.server.empty()) GTEST_SKIP() << "the fixture names no server program";
  // A server of its own with the usual caps, so that its sockets are the only ones it holds.
  testing::DevServerProcess server(backend.server, backend.db, backend.dir + "/storage", backend.secret(), {});
  ASSERT_FALSE(server.url().empty());
  const auto port = static_cast<unsigned short>(std::stoi(server.url().substr(server.url().rfind(':') + 1)));
  const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

  // A kept-alive connection that has had its answer may wait longer than a new one, and gives its
  // place up only after every connection that never sent a request.
  RawSocket kept(port);
  ASSERT_TRUE(kept.connected());
  ASSERT_TRUE(kept.send(health));
  EXPECT_NE(kept.readFor(std::chrono::milliseconds(3000)).find("200 OK"), std::string::npos);

  struct Case {
    const char* name;
    int silent;  // sockets opened first that never send a byte
  };
  for (const Case& c : {Case{"past the cap of the address", 2000}, Case{"under the cap", 10}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<RawSocket>> silent;
    for (int i = 0; i < c.silent; ++i) {
      silent.push_back(std::make_unique<RawSocket>(port));
      ASSERT_TRUE(silent.back()->connected());
    }
    // A real client is served at once: the oldest silent sockets give their places up.
    httplib::Client client(server.url());
    client.set_connection_timeout(3);
    client.set_read_timeout(3);
    const auto res = client.Get("/health");
    ASSERT_TRUE(res) << "a real client was locked out by silent sockets";
    EXPECT_EQ(res->status, 200);
    if (c.silent > 1024) EXPECT_TRUE(silent.front()->closedWithin(std::chrono::milliseconds(3000)));
  }

  // One byte every four seconds: the header is not complete five seconds after the connection.
  RawSocket dribble(port);
  ASSERT_TRUE(dribble.connected());
  ASSERT_TRUE(dribble.send("G"));
  EXPECT_FALSE(dribble.closedWithin(std::chrono::milliseconds(4000))) << "closed before its five seconds";
  dribble.send("E");
  EXPECT_TRUE(dribble.closedWithin(std::chrono::milliseconds(3000))) << "a dribbling client held its connection";

  // The kept-alive connection was idle all that while, and is still served.
  ASSERT_TRUE(kept.send(health));
  const std::string both = kept.readFor(std::chrono::milliseconds(3000));
  const auto firstAnswer = both.find("200 OK");
  ASSERT_NE(firstAnswer, std::string::npos);
  EXPECT_NE(both.find("200 OK", firstAnswer + 1), std::string::npos) << "the kept-alive connection was closed";
}

TEST_F(HostileBackend, AnUpgradeOffARealtimePathAndBytesThatAreNotUtf8GetAnAnswer) {
  const auto port = static_cast<unsigned short>(std::stoi(backend.url.substr(backend.url.rfind(':') + 1)));
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  const std::string upgrade =
      "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const std::vector<Case> cases{
      {"an upgrade on a row path", "GET /rest/v1/strategies?apikey=" + backend.anonKey + " HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n", " 400 "},
      {"an upgrade on an unknown path", "GET /nowhere HTTP/1.1\r\nHost: x\r\n" + upgrade + "\r\n", " 400 "},
      {"a table name that is not UTF-8", "GET /rest/v1/%FF%FEx HTTP/1.1\r\nHost: x\r\nConnection: close\r\napikey: " + backend.anonKey + "\r\n\r\n", " 404 "},
      {"a column name that is not UTF-8", "GET /rest/v1/strategies?select=%C3%28 HTTP/1.1\r\nHost: x\r\nConnection: close\r\napikey: " + backend.anonKey + "\r\n\r\n", " 400 "},
      {"a filter column that is not UTF-8", "GET /rest/v1/strategies?%ED%A0%80=eq.1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\napikey: " + backend.anonKey + "\r\n\r\n", " 400 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawSocket socket(port);
    ASSERT_TRUE(socket.connected());
    ASSERT_TRUE(socket.send(c.request));
    const std::string answer = socket.readFor(std::chrono::milliseconds(3000));
    ASSERT_EQ(answer.rfind("HTTP/1.1", 0), 0u) << "no answer: " << answer;
    EXPECT_EQ(answer.substr(8, 5), c.status) << answer.substr(0, 200);
    const auto body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // The strict parser refuses text that is not UTF-8.
    const Json parsed = Json::parse(answer.substr(body + 4), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << answer.substr(body + 4);
  }
  expectHealthy();
}

TEST_F(HostileBackend, MailedLinksRedirectOnlyToTheProgram) {
  testing::PgConnection db(backend.db);
  struct Case {
    const char* name;
    std::string redirect;
    bool kept;
  };
  const std::vector<Case> cases{
      {"the program's address", backend.url + "/reset", true},
      {"the program's link scheme", "zedevid://auth/recovery?x=1", true},
      {"a loopback port", "http://127.0.0.1:4567/callback", false},
      {"localhost on a port", "http://localhost:4567/", false},
      {"IPv6 loopback", "http://[::1]:4567/", false},
      {"loopback on the default port", "http://127.0.0.1/", false},
      {"an outside host", "https://attacker.example/steal", false},
      {"the address as user name", backend.url + "@attacker.example/", false},
      {"loopback as user name", "http://127.0.0.1:4567@attacker.example/", false},
      {"the address as a host prefix", backend.url + ".attacker.example/", false},
      {"a line break", backend.url + "/reset\r\nSet-Cookie: a=1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string who = DevBackend::uniqueEmail("mailed-link");
    ASSERT_EQ(post("/auth/v1/signup", Json{{"email", who}, {"password", "secret12"}}.dump())->status, 200);
    ASSERT_EQ(post("/auth/v1/recover", Json{{"email", who}, {"redirect_to", c.redirect}}.dump())->status, 200);
    const auto link = db.value("select link from auth.outbox where email = $1 and kind = 'recovery' order by id desc limit 1", {who});
    ASSERT_TRUE(link);
    const auto at = link->find("&redirect_to=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(percentDecode(link->substr(at + 13)), c.kept ? c.redirect : backend.url) << "recover: " << *link;
    // The link opened with the redirect asked again: the verify page judges it as well.
    auto client = backend.http();
    const auto opened = client.Get(link->substr(link->find("/auth/v1/verify"), at - link->find("/auth/v1/verify")) +
                                   "&redirect_to=" + percentEncode(c.redirect));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 303);
    const std::string location = opened->get_header_value("Location");
    const std::string expected = c.kept ? c.redirect : backend.url;
    EXPECT_EQ(location.substr(0, location.find('#')), expected) << "verify: " << location;
    EXPECT_NE(location.find("#access_token="), std::string::npos);
  }
}

TEST_F(HostileBackend, FilterValuesAreCheckedAtJoinAndAFailingReaderDelaysNoOne) {
  const Json a = backend.signUp("rt-filter-a");
  const Json b = backend.signUp("rt-filter-b");
  const std::string aId = a["user"]["id"].get<std::string>();
  const std::string tokenA = a["access_token"].get<std::string>();
  const std::string tokenB = b["access_token"].get<std::string>();
  struct Case {
    const char* name;
    std::string filter;
    bool joins;
  };
  const std::vector<Case> cases{
      {"a uuid column and a word", "author_id=eq.nobody", false},
      {"a uuid column and a list with a word", "author_id=in.(" + aId + ",nobody)", false},
      {"a number column and a word", "followers_count=gt.many", false},
      {"a boolean column and a number", "is_published=eq.7", false},
      {"a uuid column and a uuid", "author_id=eq." + aId, true},
      {"a text column and any text", "name=eq.nobody", true},
      {"a number column and a number", "followers_count=gte.0", true},
  };
  {
    RealtimeSocket socket(backend.url, backend.anonKey);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const Json reply = socket.join("realtime:f" + std::to_string(i), "strategies", tokenA, std::to_string(i), cases[i].filter);
      EXPECT_EQ(reply["payload"]["status"], cases[i].joins ? "ok" : "error") << reply.dump();
      if (!cases[i].joins) EXPECT_NE(reply["payload"]["response"]["reason"].get<std::string>().find("filter"), std::string::npos);
    }
  }
  // Four hundred bad channels of one user are all refused, and hold none of the user's places.
  {
    std::vector<std::unique_ptr<RealtimeSocket>> sockets;
    for (int s = 0; s < 4; ++s) sockets.push_back(std::make_unique<RealtimeSocket>(backend.url, backend.anonKey));
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
      const Json reply = sockets[static_cast<std::size_t>(i % 4)]->join("realtime:bad" + std::to_string(i), "strategies", tokenB,
                                                                        "b" + std::to_string(i), "author_id=eq.x" + std::to_string(i));
      refused += reply["payload"]["status"] == "error" ? 1 : 0;
    }
    EXPECT_EQ(refused, 400);
  }

  // Readers whose every read fails (a token whose user is no id) sit between good ones: each good
  // one still gets its change.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::string broken = testing::forgeToken(
      Json{{"role", "authenticated"}, {"sub", "not-a-user-id"}, {"aud", "authenticated"}, {"exp", now + 600}}, backend.secret());
  struct Reader {
    const char* name;
    std::string token;
    bool gets;
  };
  const std::vector<Reader> readers{{"a broken reader first", broken, false}, {"the author", tokenA, true},
                                    {"a broken reader between", broken, false}, {"another signed-in user", tokenB, true},
                                    {"a broken reader last", broken, false}};
  std::vector<std::unique_ptr<RealtimeSocket>> sockets;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    sockets.push_back(std::make_unique<RealtimeSocket>(backend.url, backend.anonKey));
    ASSERT_EQ(sockets.back()->join("realtime:r", "strategies", readers[i].token, "1")["payload"]["status"], "ok")
        << readers[i].name;
  }
  const std::string id = *testing::pgValue(
      backend.db, "insert into public.strategies (author_id, name, is_published) values ($1, 'Shared', true) returning id", {aId});
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (!readers[i].gets) continue;
    SCOPED_TRACE(readers[i].name);
    EXPECT_TRUE(sockets[i]->change("strategies", "INSERT", id).is_object());
  }
  expectHealthy();
}

TEST_F(HostileBackend, DeletionsOfReasonsAndConditionsReachThoseWhoCouldReadTheirStrategy) {
  const Json a = backend.signUp("rt-child-a");
  const Json b = backend.signUp("rt-child-b");
  const std::string aId = a["user"]["id"].get<std::string>();
  struct Case {
    const char* name;
    bool published;
    bool wholeStrategy;  // the reason goes with its strategy in one delete
  };
  for (const Case& c : {Case{"a private strategy's reason", false, false}, Case{"a published strategy's reason", true, false},
                        Case{"with its private strategy", false, true}, Case{"with its published strategy", true, true}}) {
    SCOPED_TRACE(c.name);
    RealtimeSocket author(backend.url, backend.anonKey);
    RealtimeSocket other(backend.url, backend.anonKey);
    for (const char* table : {"strategy_reasons", "composite_conditions"}) {
      ASSERT_EQ(author.join(std::string("realtime:") + table, table, a["access_token"].get<std::string>(), table)["payload"]["status"], "ok");
      ASSERT_EQ(other.join(std::string("realtime:") + table, table, b["access_token"].get<std::string>(), table)["payload"]["status"], "ok");
    }
    const std::string strategy = *testing::pgValue(
        backend.db, "insert into public.strategies (author_id, name, is_published) values ($1, 'Parent', $2) returning id",
        {aId, c.published ? "true" : "false"});
    const std::string reason = *testing::pgValue(
        backend.db, "insert into public.strategy_reasons (strategy_id, reason) values ($1, 'why') returning id", {strategy});
    const std::string condition = *testing::pgValue(
        backend.db, "insert into public.composite_conditions (reason_id, name) values ($1, 'when') returning id", {reason});
    if (c.wholeStrategy) {
      testing::pgExec(backend.db, "delete from public.strategies where id = $1", {strategy});
    } else {
      testing::pgExec(backend.db, "delete from public.strategy_reasons where id = $1", {reason});
    }
    // Both deletions reach the author, in whichever order the database removed the rows.
    std::set<std::string> pending{"strategy_reasons/" + reason, "composite_conditions/" + condition};
    while (!pending.empty()) {
      const Json m = author.next([&](const Json& m) {
        return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
               pending.count(m["payload"]["data"]["table"].get<std::string>() + "/" +
                             m["payload"]["data"]["old_record"].value("id", "")) > 0;
      });
      if (!m.is_object()) break;
      pending.erase(m["payload"]["data"]["table"].get<std::string>() + "/" + m["payload"]["data"]["old_record"].value("id", ""));
    }
    EXPECT_TRUE(pending.empty()) << "the author was not told of " << *pending.begin();
    // The other user hears of the deletions only of what they could read. Their socket delivers in
    // order: a marker row of their own, deleted last, ends the wait.
    const std::string marker = *testing::pgValue(
        backend.db, "insert into public.strategies (author_id, name, is_published) values ($1, 'Marker', true) returning id", {aId});
    const std::string markerReason = *testing::pgValue(
        backend.db, "insert into public.strategy_reasons (strategy_id, reason) values ($1, 'mark') returning id", {marker});
    testing::pgExec(backend.db, "delete from public.strategy_reasons where id = $1", {markerReason});
    const Json seen = other.next([&](const Json& m) {
      return m.value("event", "") == "postgres_changes" && m["payload"]["data"]["type"] == "DELETE" &&
             m["payload"]["data"]["table"] == "strategy_reasons";
    });
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["payload"]["data"]["old_record"]["id"], c.published ? reason : markerReason);
  }
}

TEST_F(HostileBackend, OneAddressCannotTakeEveryConnection) {
  if (backend.server.empty()) GTEST_SKIP() << "the fixture names no server program";
  // A server of its own, so that the other suites' connections do not count.
  testing::DevServerProcess server(backend.server, backend.db, backend.dir + "/storage", backend.secret(), {});
  ASSERT_FALSE(server.url().empty());
  const auto port = static_cast<unsigned short>(std::stoi(server.url().substr(server.url().rfind(':') + 1)));
  asio::io_context ioc;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> idle;
  for (int i = 0; i < 129; ++i) {
    auto s = std::make_unique<asio::ip::tcp::socket>(ioc);
    s->open(asio::ip::tcp::v4());
    s->bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.2"), 0));
    s->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    idle.push_back(std::move(s));
  }
  // The 129th from that address is closed at once; another address is still served.
  timeval tv{10, 0};
  ::setsockopt(idle.back()->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char byte = 0;
  EXPECT_LE(::recv(idle.back()->native_handle(), &byte, 1, 0), 0);
  httplib::Client c(server.url());
  const auto res = c.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace zedevid
