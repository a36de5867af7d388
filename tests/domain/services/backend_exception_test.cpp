// Transport failures are classified by kind, and the kind decides retries and the family member.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "domain/services/backend_exception.h"
#include "domain/services/http_transport.h"

namespace zedevid {
namespace {

TEST(BackendException, ClassifiesLibcurlResults) {
  struct Case {
    CURLcode code;
    bool connected;
    BackendFailureKind kind;
  };
  const Case cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, false, BackendFailureKind::hostNotFound},
      {CURLE_COULDNT_CONNECT, false, BackendFailureKind::connectionRefused},
      {CURLE_OPERATION_TIMEDOUT, false, BackendFailureKind::connectionTimedOut},
      {CURLE_OPERATION_TIMEDOUT, true, BackendFailureKind::receiveTimedOut},
      {CURLE_SSL_CONNECT_ERROR, true, BackendFailureKind::tlsHandshakeFailed},
      {CURLE_PEER_FAILED_VERIFICATION, true, BackendFailureKind::badCertificate},
      {CURLE_RECV_ERROR, true, BackendFailureKind::connectionReset},
      {CURLE_SEND_ERROR, true, BackendFailureKind::connectionReset},
      {CURLE_GOT_NOTHING, true, BackendFailureKind::connectionClosed},
      {CURLE_PARTIAL_FILE, true, BackendFailureKind::connectionClosed},
      {CURLE_WRITE_ERROR, true, BackendFailureKind::transportOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyCurlFailure(c.code, c.connected), c.kind) << curl_easy_strerror(c.code);
  }
}

TEST(BackendException, KindDecidesRetriesAndFamilyMember) {
  struct Case {
    BackendFailureKind kind;
    bool transient;
    bool notDelivered;
    const char* typeName;
    const char* member;
  };
  const Case cases[] = {
      {BackendFailureKind::connectionRefused, true, true, "SocketException", "HttpConnectionErrorException"},
      {BackendFailureKind::hostNotFound, true, true, "SocketException", "HttpConnectionErrorException"},
      {BackendFailureKind::tlsHandshakeFailed, true, true, "HandshakeException", "HttpConnectionErrorException"},
      {BackendFailureKind::badCertificate, true, true, "HandshakeException", "HttpBadCertificateException"},
      {BackendFailureKind::connectionTimedOut, true, false, "TimeoutException", "HttpConnectionTimeoutException"},
      {BackendFailureKind::receiveTimedOut, true, false, "TimeoutException", "HttpReceiveTimeoutException"},
      {BackendFailureKind::connectionReset, true, false, "SocketException", "HttpConnectionErrorException"},
      {BackendFailureKind::connectionClosed, true, false, "SocketException", "HttpConnectionErrorException"},
      {BackendFailureKind::clientClosed, false, false, "ClientException", "HttpCancelException"},
      {BackendFailureKind::transportOther, false, false, "ClientException", "HttpConnectionErrorException"},
  };
  for (const auto& c : cases) {
    const auto e = BackendException::transport(c.kind, "detail");
    EXPECT_EQ(e.isTransient(), c.transient) << enumName(c.kind);
    EXPECT_EQ(e.certainlyNotDelivered(), c.notDelivered) << enumName(c.kind);
    EXPECT_EQ(e.typeName(), c.typeName) << enumName(c.kind);
    EXPECT_EQ(e.toString(), std::string(c.typeName) + ": detail");
    EXPECT_EQ(e.toAppException()->typeName(), c.member) << enumName(c.kind);
  }
  EXPECT_EQ(BackendException::clientClosed().toString(), "ClientException: Client is already closed");
}

TEST(BackendException, BackendErrorsKeepTheirCodes) {
  PostgrestError unique{"duplicate key value violates unique constraint", "23505", "Key (id)=(1) exists.", std::nullopt};
  const auto rest = BackendException::rest(409, unique);
  EXPECT_EQ(rest.kind(), BackendFailureKind::backendError);
  EXPECT_FALSE(rest.isTransient());
  EXPECT_EQ(rest.code(), "23505");
  EXPECT_EQ(rest.toString(),
            "PostgrestException(message: duplicate key value violates unique constraint, code: 23505, details: Key "
            "(id)=(1) exists., hint: null)");
  EXPECT_EQ(rest.toAppException()->typeName(), "UniqueViolationException");

  EXPECT_TRUE(BackendException::rest(401, {"JWT expired", "PGRST301", std::nullopt, std::nullopt}).isTokenRejected());
  EXPECT_TRUE(BackendException::realtime(BackendFailureKind::subscribeFailed, "InvalidJWTToken", "x").isTokenRejected());
  EXPECT_FALSE(BackendException::realtime(BackendFailureKind::channelError, std::nullopt, "JWT expired").isTokenRejected());

  const auto auth = BackendException::auth(400, {"Invalid login credentials", "400"});
  EXPECT_EQ(auth.toAppException()->typeName(), "UserNotFoundException");
  EXPECT_EQ(BackendException::function(403, "{}").toAppException()->typeName(), "PermissionException");
  EXPECT_EQ(BackendException::function(500, "boom").toAppException()->typeName(), "HttpBadResponseException");
}

}  // namespace
}  // namespace zedevid
