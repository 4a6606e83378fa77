/*
 * Checks OAuth 1.0a signing with HMAC-SHA1 by giving OAuthSigner fixed inputs and comparing its
 * output with known signatures, or with ones computed separately in the test. Two small parsers
 * take a finished Authorization header apart, so a test can look at one field, the quoting or the
 * order of the fields. A signature depends on the time and the nonce, so header tests pass an
 * explicit OAuthStamp instead of calling OAuthStamp::now(). The closing tests leave the signer
 * aside and cover the generated stamp and the parsing of token replies.
 */
#include "api/OAuthSigner.h"
#include "support/QStringPrinter.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

using namespace nuvra::api;

namespace {

// The header's fields in order, as name -> quoted value text.
QList<std::pair<QString, QString>> headerFields(const QString& header) {
    QList<std::pair<QString, QString>> fields;
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot stand
    // in a function that returns one. Parsing therefore goes on after a wrong prefix.
    EXPECT_TRUE(header.startsWith(QStringLiteral("OAuth ")));
    // Six is the length of "OAuth " with its space. Splitting on comma and space relies on the
    // values being percent-encoded, where those characters appear as %2C and %20.
    for (const QString& field : header.mid(6).split(QStringLiteral(", "))) {
        // The first "=" separates name from value: in oauth_version="1.0" it is at index 13, and
        // the value keeps its quotes. With no "=" the index is -1, and both name and value become
        // the whole field.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        fields.append({field.left(eq), field.mid(eq + 1)});
    }
    return fields;
}

// Returns the first match with its quotes, or a null string when the name is missing. A field
// present but empty would give two quote characters, so the two cases stay distinct.
QString fieldValue(const QString& header, const QString& name) {
    for (const auto& [key, value] : headerFields(header))
        if (key == name)
            return value;
    return {};
}

// Fixed so that signatures are reproducible. The base string check below spells the timestamp out
// again as text, so both must change together.
const OAuthStamp kStamp{1318622958, QStringLiteral("kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg")};
const QString kConsumerKey = QStringLiteral("xvz1evFS4wEEPTGEFPHBog");
const QString kConsumerSecret = QStringLiteral("kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc");
// The key goes into the header as oauth_token and the secret into the signing key; the other three
// members stay unset.
const OAuthAccessToken kToken{QStringLiteral("379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"),
                              QStringLiteral("LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"),
                              {},
                              {},
                              {}};

} // namespace

// The service's published "Creating a signature" example, through the header builder.
TEST(OAuthSigning, ReproducesTheServicePublishedExample) {
    // Values are given raw, since encoding is the signer's work. The bool has to come out as the
    // text "true" in the base string.
    const Parameters parameters{
        {QStringLiteral("status"), QStringLiteral("Hello Ladies + Gentlemen, a signed OAuth request!")},
        {QStringLiteral("include_entities"), true},
    };
    // The false argument says this is not an upload, so status and include_entities are signed
    // too, although the header does not list them.
    const QString header = OAuthSigner::buildAuthorizationHeader(
        HTTPMethodType::POST, QUrl(QStringLiteral("https://api.twitter.com/1.1/statuses/update.json")), parameters,
        false, kConsumerKey, kConsumerSecret, kToken, kStamp);
    // Base64 can hold "+", "/" and "=", so the header carries the signature percent-encoded: %2B
    // here is "+" and %3D is "=".
    EXPECT_EQ(fieldValue(header, QStringLiteral("oauth_signature")),
              QStringLiteral("\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\""));
    // The header builder adds the OAuth parameters itself, but signatureBaseString takes the
    // complete set, so they are added by hand. oauth_signature is left out because a signature
    // cannot cover itself.
    Parameters all = parameters;
    all.insert(QStringLiteral("oauth_consumer_key"), kConsumerKey);
    all.insert(QStringLiteral("oauth_nonce"), kStamp.nonce);
    all.insert(QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
    all.insert(QStringLiteral("oauth_timestamp"), QStringLiteral("1318622958"));
    all.insert(QStringLiteral("oauth_token"), kToken.key);
    all.insert(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    // Pairs are sorted by name, and values are encoded twice, once in the pair and once with the
    // joined string: a space becomes %20 and then %2520, a "+" becomes %2B and then %252B.
    EXPECT_EQ(
        OAuthSigner::signatureBaseString(HTTPMethodType::POST,
                                         QUrl(QStringLiteral("https://api.twitter.com/1.1/statuses/update.json")), all),
        QStringLiteral("POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26"
                       "oauth_consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgm"
                       "ZeNu2VS4cg%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26oauth_token"
                       "%3D379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd%26oauth_version%3D1.0%26status%3DHello"
                       "%2520Ladies%2520%252B%2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521"));

    QStringList names;
    for (const auto& [name, value] : headerFields(header))
        names.append(name);
    // Compares the order as well as the names: the fields are alphabetical, and the request's own
    // parameters are absent.
    EXPECT_EQ(names, (QStringList{"oauth_consumer_key", "oauth_nonce", "oauth_signature", "oauth_signature_method",
                                  "oauth_timestamp", "oauth_token", "oauth_version"}));
    // The key holds just digits, letters and a hyphen, which percent-encoding leaves alone, so it
    // can be compared raw.
    EXPECT_EQ(fieldValue(header, QStringLiteral("oauth_token")), QLatin1Char('"') + kToken.key + QLatin1Char('"'));
}

// RFC 5849 section 1.2: the photo request signed with the token credentials.
TEST(OAuthSigning, ReproducesTheRfc5849Example) {
    // buildSignature signs the set as given, so the OAuth parameters are part of it. There is no
    // oauth_version here, and adding one would change the signature.
    const Parameters parameters{
        {QStringLiteral("file"), QStringLiteral("vacation.jpg")},
        {QStringLiteral("size"), QStringLiteral("original")},
        {QStringLiteral("oauth_consumer_key"), QStringLiteral("dpf43f3p2l4k3l03")},
        {QStringLiteral("oauth_token"), QStringLiteral("nnpp935s01sl7vtp")},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), QStringLiteral("137131202")},
        {QStringLiteral("oauth_nonce"), QStringLiteral("chapoH")},
    };
    const OAuthAccessToken token{QStringLiteral("nnpp935s01sl7vtp"), QStringLiteral("pfsferu6ol9j7j98"), {}, {}, {}};
    // The result is plain Base64 with "/" and "=" intact; percent-encoding is left to the header
    // builder.
    EXPECT_EQ(OAuthSigner::buildSignature(HTTPMethodType::GET, QUrl(QStringLiteral("http://photos.example.net/photos")),
                                          parameters, QStringLiteral("kd94hf93k423kf44"), token),
              QStringLiteral("MdpQcU8iPSUjWoN/UDMsK2sui9I="));
}

// Secrets holding "&", "=" and "+" are percent-encoded before they form the key; without a token the
// key ends with "&". Checked against Qt's own HMAC.
TEST(OAuthSigning, EncodesSecretsIntoTheSigningKey) {
    const QUrl url(QStringLiteral("https://api.example.com/1.1/a.json"));
    const Parameters parameters{{QStringLiteral("q"), QStringLiteral("x y")}};
    const QString base = OAuthSigner::signatureBaseString(HTTPMethodType::GET, url, parameters);
    EXPECT_EQ(base, QStringLiteral("GET&https%3A%2F%2Fapi.example.com%2F1.1%2Fa.json&q%3Dx%2520y"));

    // expectedKey is written out already encoded, so the one bare "&" in it is the separator
    // between the two secrets.
    struct Case {
        QString consumerSecret;
        std::optional<OAuthAccessToken> token;
        QByteArray expectedKey;
    } cases[] = {
        {QStringLiteral("a&b=c+d"), std::nullopt, "a%26b%3Dc%2Bd&"},
        {QStringLiteral("s"), OAuthAccessToken{QStringLiteral("t"), QStringLiteral("p&q=r+"), {}, {}, {}},
         "s&p%26q%3Dr%2B"},
    };
    for (const Case& c : cases) {
        // One base string serves both cases: the token changes the key alone, as buildSignature
        // does not add oauth_token to the parameters.
        const QByteArray expected =
            QMessageAuthenticationCode::hash(base.toUtf8(), c.expectedKey, QCryptographicHash::Sha1).toBase64();
        EXPECT_EQ(OAuthSigner::buildSignature(HTTPMethodType::GET, url, parameters, c.consumerSecret, c.token),
                  QString::fromLatin1(expected))
            << c.expectedKey.constData();
    }
}

TEST(OAuthSigning, HeaderTakesOAuthParametersOfTheRequest) {
    const QUrl url(QStringLiteral("https://api.example.com/oauth/access_token"));
    const OAuthStamp stamp{100, QStringLiteral("N")};
    const OAuthAccessToken userToken{QStringLiteral("user"), QStringLiteral("secret"), {}, {}, {}};

    // No credential: no oauth_token; a callback is listed and signed.
    const Parameters callback{{QStringLiteral("oauth_callback"), QStringLiteral("nuvra-auth://")}};
    const QString fresh = OAuthSigner::buildAuthorizationHeader(
        HTTPMethodType::POST, url, callback, false, QStringLiteral("ck"), QStringLiteral("cs"), std::nullopt, stamp);
    // A missing field reads as a null string, so this shows that oauth_token is left out rather
    // than sent empty.
    EXPECT_EQ(fieldValue(fresh, QStringLiteral("oauth_token")), QString());
    EXPECT_EQ(fieldValue(fresh, QStringLiteral("oauth_callback")), QStringLiteral("\"nuvra-auth%3A%2F%2F\""));
    // Fields the caller supplies are sorted in with the builder's own: "oauth_ca" comes before
    // "oauth_co".
    EXPECT_EQ(headerFields(fresh).first().first, QStringLiteral("oauth_callback"));
    // The full set the header's signature must cover, signed directly for comparison. Its order
    // here does not matter, because the base string is sorted.
    Parameters signedFresh{{QStringLiteral("oauth_version"), QStringLiteral("1.0")},
                           {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
                           {QStringLiteral("oauth_consumer_key"), QStringLiteral("ck")},
                           {QStringLiteral("oauth_timestamp"), QStringLiteral("100")},
                           {QStringLiteral("oauth_nonce"), QStringLiteral("N")},
                           {QStringLiteral("oauth_callback"), QStringLiteral("nuvra-auth://")}};
    const QString expectedFresh =
        OAuthSigner::buildSignature(HTTPMethodType::POST, url, signedFresh, QStringLiteral("cs"), std::nullopt);
    EXPECT_EQ(fieldValue(fresh, QStringLiteral("oauth_signature")),
              QLatin1Char('"') + Query::percentEncoded(expectedFresh) + QLatin1Char('"'));

    // A caller's oauth_token replaces the credential's key in the header; the verifier sorts before the version.
    const Parameters exchange{{QStringLiteral("oauth_token"), QStringLiteral("request")},
                              {QStringLiteral("oauth_verifier"), QStringLiteral("v")}};
    // The credential's key is "user" and the caller's is "request", so the header value shows
    // which one was taken.
    const QString header = OAuthSigner::buildAuthorizationHeader(
        HTTPMethodType::POST, url, exchange, false, QStringLiteral("ck"), QStringLiteral("cs"), userToken, stamp);
    EXPECT_EQ(fieldValue(header, QStringLiteral("oauth_token")), QStringLiteral("\"request\""));
    const auto fields = headerFields(header);
    // "oauth_veri" sorts before "oauth_vers", which puts the verifier second to last.
    EXPECT_EQ(fields[fields.size() - 2].first, QStringLiteral("oauth_verifier"));
    EXPECT_EQ(fields.last().first, QStringLiteral("oauth_version"));
}

// An upload is signed over the OAuth parameters alone; the same request without media over all.
TEST(OAuthSigning, UploadSignsOnlyTheOAuthParameters) {
    const QUrl url(QStringLiteral("https://upload.example.com/1.1/media/upload.json"));
    const OAuthStamp stamp{7, QStringLiteral("n")};
    const Parameters withCommand{{QStringLiteral("command"), QStringLiteral("APPEND")}};
    // URL, stamp and credentials are the same on each call, so two results can differ only through
    // the parameters or the upload flag.
    auto signature = [&](const Parameters& p, bool upload) {
        return fieldValue(OAuthSigner::buildAuthorizationHeader(HTTPMethodType::POST, url, p, upload,
                                                                QStringLiteral("k"), QStringLiteral("s"), kToken,
                                                                stamp),
                          QStringLiteral("oauth_signature"));
    };
    EXPECT_EQ(signature(withCommand, true), signature({}, true));
    EXPECT_EQ(signature({}, false), signature({}, true));
    // Without this check, a signer that dropped "command" in both modes would still pass the two
    // comparisons above.
    EXPECT_NE(signature(withCommand, false), signature(withCommand, true));
}

TEST(OAuthSigning, NonceIsAFreshUpperCaseUuid) {
    const OAuthStamp a = OAuthStamp::now();
    const OAuthStamp b = OAuthStamp::now();
    EXPECT_NE(a.nonce, b.nonce);
    // The anchors also reject the braces that QUuid::toString() adds by default.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(a.nonce)
                    .hasMatch());
    // A loose lower bound in seconds since the epoch, enough to show that the stamp is filled from
    // a real clock.
    EXPECT_GT(a.timestamp, 1600000000);
}

TEST(OAuthSigning, ReadsTokenReplies) {
    const auto full = OAuthAccessToken::fromQueryString(
        QStringLiteral("oauth_token=k&oauth_token_secret=s&user_id=12&screen_name=ada"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->key, QStringLiteral("k"));
    EXPECT_EQ(full->secret, QStringLiteral("s"));
    EXPECT_EQ(full->userID, QStringLiteral("12"));
    EXPECT_EQ(full->screenName, QStringLiteral("ada"));
    // The reply has no verifier, so the member stays unset instead of becoming an empty string.
    EXPECT_FALSE(full->verifier);

    // User ID and screen name are optional in a reply. Key and secret are required: the checks
    // below expect no token at all when the secret or the whole text is missing.
    const auto bare = OAuthAccessToken::fromQueryString(QStringLiteral("oauth_token=k&oauth_token_secret=s"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->screenName);
    EXPECT_FALSE(bare->userID);

    EXPECT_FALSE(OAuthAccessToken::fromQueryString(QStringLiteral("oauth_token=k")));
    EXPECT_FALSE(OAuthAccessToken::fromQueryString(QString()));
}
