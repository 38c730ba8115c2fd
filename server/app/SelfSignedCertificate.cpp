/*
 * Makes a self-signed certificate with OpenSSL: a new P-256 key, a certificate filled in step by
 * step and signed with that key, and both written out as PEM. Each OpenSSL object is held by a
 * unique_ptr whose Deleter calls the library's matching free function, so a throw from any step
 * releases what was made so far. Every step goes through check, which on failure throws DataError
 * naming the step and the oldest error in OpenSSL's queue.
 */
#include "server/app/SelfSignedCertificate.h"

#include "platform/core/Errors.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace lm::server {

namespace {

// A stateless deleter: the free function is part of the type, so the aliases below need no
// function pointer when constructed.
template<auto Free>
struct Deleter
{
    template<class T>
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// Takes only one error off OpenSSL's queue; ERR_error_string_n cuts its text to fit the 256-byte
// buffer, terminator included.
[[noreturn]] void fail(const char *step)
{
    char detail[256] = {};
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw DataError(QStringLiteral("无法生成服务器证书（%1：%2）").arg(QLatin1String(step), QLatin1String(detail)));
}

void check(bool ok, const char *step)
{
    if (!ok)
        fail(step);
}

// Runs write on a memory BIO and copies out what it wrote; write must return 1, as the
// PEM_write_bio functions do on success. The copy is needed because the bytes belong to the BIO,
// which is freed when bio leaves scope.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

// Builds the extension from its text form, with the certificate as both subject and issuer, and
// appends it after the others (-1). No configuration database is set, so a value cannot refer to
// configuration sections.
void addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "X509_add_ext");
}

// A name a DNS entry can hold as it is: ASCII letters, digits, '-' and '.'. Anything else
// (a computer named in Chinese) stays in the subject only.
bool isPlainHostName(const QString &name)
{
    // 253 characters is the longest a DNS name can be in text form.
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QChar c : name) {
        // QChar::isDigit is true for digits of other scripts too, hence the check for values below
        // 128.
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

} // namespace

PemPair createSelfSignedCertificate(const QString &commonName, int days)
{
    const Key key(EVP_EC_gen("P-256"));
    check(bool(key), "EVP_EC_gen");

    const Certificate certificate(X509_new());
    check(bool(certificate), "X509_new");
    // Version value 2 means X.509 v3, which the extensions added below require.
    check(X509_set_version(certificate.get(), 2) == 1, "X509_set_version");
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "RAND_bytes");
    serial[0] &= 0x7f;   // a positive serial number
    // BN_bin2bn reads the 16 bytes as one big-endian number, which is then written into the
    // certificate's own serial field.
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    check(number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())), "serial");
    BN_free(number);
    // Valid from an hour ago, so a client whose clock runs a little behind still accepts it.
    check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600), "notBefore");
    // Days and seconds apart: a century in seconds does not fit a 32-bit long.
    check(X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, nullptr), "notAfter");
    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "X509_set_pubkey");

    const QByteArray name = commonName.toUtf8();
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    // The name goes in as UTF-8 (length -1: up to the terminator), so a host name in any script is
    // kept in the subject.
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char *>(name.constData()), -1, -1, 0) == 1,
          "subject");
    // Self-signed: the issuer is the same name as the subject.
    check(X509_set_issuer_name(certificate.get(), subject) == 1, "issuer");
    // critical,CA:FALSE: the certificate may not be used to sign other certificates.
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    // E.g. shop-pc becomes subjectAltName DNS:shop-pc; a name with spaces or Chinese characters
    // gets no such extension.
    if (isPlainHostName(commonName))
        addExtension(certificate.get(), NID_subject_alt_name, ("DNS:" + name).constData());
    // Signing comes last: anything changed after it would not be covered by the signature.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "X509_sign");

    PemPair result;
    result.certificate = pem([&](BIO *bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    // Unencrypted: no cipher and no passphrase, so the server can load the key without asking
    // anyone.
    result.privateKey = pem([&](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return result;
}

} // namespace lm::server
