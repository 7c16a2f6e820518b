#ifndef KERV_LIBS_PELT_PELT_H
#define KERV_LIBS_PELT_PELT_H
/*
 * Pelt: posts a registration stamp to the maker's registration script over
 * HTTP or HTTPS and brings back the script's answer. The wire format is
 * described in docs/internet-registration.md.
 *
 * One call, PeltTransmit, does the whole exchange on the calling thread and
 * returns when it is over. The caller hears of its progress through a
 * callback, which may also cancel it.
 *
 * Result codes of PeltTransmit:
 *
 *   code  name                       meaning
 *   ----  -------------------------  ------------------------------------------
 *    0    PELT_OK                    the server was reached and answered; the
 *                                    status and reply texts tell the outcome
 *    1    PELT_ERR_ARGUMENT          a required argument is null
 *    2    PELT_ERR_STAMP             the stamp file cannot be read, or it is
 *                                    larger than 64 KiB
 *    3    PELT_ERR_URL               the URL is malformed
 *    4    PELT_ERR_SCHEME            the URL's scheme is neither http nor https
 *    5    PELT_ERR_HOST_NOT_FOUND    the server's host name cannot be resolved
 *    6    PELT_ERR_CONNECT           the server refused the connection or
 *                                    cannot be reached
 *    7    PELT_ERR_CONNECT_TIMEOUT   the connection (with the TLS handshake)
 *                                    took longer than the connect time-out
 *    8    PELT_ERR_IDLE_TIMEOUT      connected, but nothing was received or
 *                                    sent for longer than the idle time-out
 *    9    PELT_ERR_TOTAL_TIMEOUT     the whole exchange took longer than the
 *                                    total time-out
 *   10    PELT_ERR_CERT_UNTRUSTED    the server's certificate is not signed by
 *                                    a trusted authority (or is self-signed,
 *                                    expired, not yet valid)
 *   11    PELT_ERR_CERT_HOST         the server's certificate is trusted but
 *                                    made out for another host
 *   12    PELT_ERR_TLS               any other TLS failure (handshake, the
 *                                    authority file cannot be read)
 *   13    PELT_ERR_PROXY             the proxy cannot be resolved, reached, or
 *                                    refused to open a tunnel
 *   14    PELT_ERR_CANCELLED         the progress callback asked to stop
 *   15    PELT_ERR_MALFORMED_ANSWER  the server did not answer with an HTTP
 *                                    status line, or with headers over 64 KiB
 *   16    PELT_ERR_CONNECTION_LOST   the connection broke (or closed) before a
 *                                    complete answer came
 *   17    PELT_ERR_INTERNAL          out of memory or another internal failure
 */

#ifdef __cplusplus
extern "C" {
#endif

#define PELT_OK 0
#define PELT_ERR_ARGUMENT 1
#define PELT_ERR_STAMP 2
#define PELT_ERR_URL 3
#define PELT_ERR_SCHEME 4
#define PELT_ERR_HOST_NOT_FOUND 5
#define PELT_ERR_CONNECT 6
#define PELT_ERR_CONNECT_TIMEOUT 7
#define PELT_ERR_IDLE_TIMEOUT 8
#define PELT_ERR_TOTAL_TIMEOUT 9
#define PELT_ERR_CERT_UNTRUSTED 10
#define PELT_ERR_CERT_HOST 11
#define PELT_ERR_TLS 12
#define PELT_ERR_PROXY 13
#define PELT_ERR_CANCELLED 14
#define PELT_ERR_MALFORMED_ANSWER 15
#define PELT_ERR_CONNECTION_LOST 16
#define PELT_ERR_INTERNAL 17

/* Size of each of the two answer buffers PeltTransmit fills. */
#define PELT_TEXT_SIZE 256

/*
 * Told how the exchange goes. `text` is a stage, or NULL between stages:
 *   "Connecting to the registration server..."  at the start;
 *   "Sending the registration..."               once connected;
 *   "Waiting for the reply..."                  once the stamp is sent.
 * Between stages it is called with NULL at least every 100 ms, so the caller
 * can keep its window alive. Returning non-zero abandons the exchange:
 * PeltTransmit then returns PELT_ERR_CANCELLED within a fraction of a second.
 * Always called on the thread that called PeltTransmit, from within it.
 */
typedef int (*PeltProgressCallback)(const char* text);

/*
 * Posts the stamp file at `stampPath` with the CGI protocol version
 * `cgiProtocolVersion` to `url` (http:// or https://) as multipart/form-data
 * and waits for the answer.
 *
 * `serverStatus` and `registrationReply` are the caller's buffers of
 * PELT_TEXT_SIZE bytes. On PELT_OK they hold the status code and reason of
 * the answer ("200 OK", "404 Not Found") and the first line of its body (up
 * to the first CR or LF, at most 255 bytes; empty when the body is), each
 * ended by a NUL. Only the first line of the body is kept; after 1 MiB of
 * body beyond it the rest is not read at all.
 *
 * `progress` may be NULL: then nothing is reported and nothing can cancel.
 * Returns PELT_OK or one of the PELT_ERR_ codes above.
 *
 * HTTPS servers are verified (certificate chain and host name) against the
 * system's authorities or the file given to PeltSetCertificateAuthority.
 * Proxies come from the environment: http_proxy, https_proxy (HTTPS_PROXY),
 * all_proxy, with no_proxy naming the hosts reached directly.
 */
int PeltTransmit(const char* cgiProtocolVersion, const char* stampPath, const char* url,
                 PeltProgressCallback progress, char* serverStatus, char* registrationReply);

/*
 * The authorities HTTPS servers are verified against from now on: a PEM file
 * (the maker's own authority, say), or the system's store when `caFile` is
 * NULL or empty (the default). Only that file is trusted when one is given.
 */
void PeltSetCertificateAuthority(const char* caFile);

/*
 * The time-outs of the following transfers, in milliseconds; 0 (or less)
 * puts back the default.
 *   connectMs: resolving, connecting and the TLS handshake (default 15 s);
 *   idleMs:    once connected, how long nothing may be received or sent
 *              (default 30 s);
 *   totalMs:   the whole exchange (default 120 s).
 */
void PeltSetTimeouts(long connectMs, long idleMs, long totalMs);

#ifdef __cplusplus
}
#endif

#endif /* KERV_LIBS_PELT_PELT_H */
