// HTTP client figures: sequential keep-alive GETs of a gzip page from the
// local test server (plain and TLS), body processing (inflate + charset +
// decode + base scan), and the Cookie header of a full jar.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "cvtesthttpserver.h"
#include "vxcookie.h"
#include "vxhttp.h"
#include "vxhttpbody.h"
#include "vxhttpresponseheader.h"

namespace {

// Adds rows until the text reaches the wanted size and then closes the page, so 100 gives slightly
// more than 102,400 bytes. The two escaped bytes are one UTF-8 character, which makes the decoder
// meet text beyond ASCII. The space behind them must stay: a hexadecimal digit there would be read
// as part of the escape.
QByteArray page(int kilobytes)
{
    QByteArray text = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                      "<title>results</title></head><body>\n";
    for (int i = 0; text.size() < kilobytes * 1024; ++i)
        text += "<div class=\"r\"><a href=\"http://www.example" + QByteArray::number(i)
            + ".com/page.html\">Result " + QByteArray::number(i)
            + "</a><span>Some words about the result, caf\xc3\xa9 and more.</span></div>\n";
    return text + "</body></html>";
}

void keepAliveGets(benchmark::State &state, bool tls)
{
    cvTestHttpServer server;
    if (!server.start(tls)) {
        state.SkipWithError("test server did not start");
        return;
    }
    const QByteArray html = page(100);
    // The header has to match the compressed body, as it is what tells a client to inflate it.
    server.route("/page",
        cvTestHttpServer::Reply::html(cvTestHttpServer::gzip(html)).header("Content-Encoding", "gzip"));
    if (tls)
        vxHttp::setCaFile(cvTestHttpServer::caFile());
    // One client makes all the requests, since a new one for each would have no open connection to
    // reuse.
    vxHttp http;
    const vxUrl url(server.url("/page"));
    for (auto _ : state) {
        http.get(url);
        // Compares with the size before compression, so a body that was cut short or not inflated
        // stops the run.
        if (http.body().size() != html.size()) {
            state.SkipWithError("wrong body");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Counted by the server; a number far below the number of requests shows that connections were
    // kept alive.
    state.counters["connections"] = server.connectionCount();
    // The CA file is a static setting shared by every vxHttp, so it is cleared for the benchmarks
    // that follow, also after a wrong body.
    vxHttp::setCaFile(QString());
}

void BM_KeepAliveGets(benchmark::State &state)
{
    keepAliveGets(state, false);
}
// Real time is used because waiting for the server takes no CPU time in this thread.
BENCHMARK(BM_KeepAliveGets)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_KeepAliveGetsTls(benchmark::State &state)
{
    keepAliveGets(state, true);
}
BENCHMARK(BM_KeepAliveGetsTls)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Everything that happens to a body after it arrived, per inflated byte.
void BM_BodyProcessing(benchmark::State &state)
{
    const QByteArray html = page(int(state.range(0)));
    const QByteArray compressed = cvTestHttpServer::gzip(html);
    vxHttpResponseHeader response(200);
    // No charset is given here; the page names it only in its meta tag.
    response.addValue("Content-Type", "text/html");
    response.addValue("Content-Encoding", "gzip");
    QString text;
    QString charset;
    vxUrl base;
    for (auto _ : state) {
        // The copy shares its data until it is written to, so compressed stays intact for the next
        // pass.
        QByteArray body = compressed;
        vxHttpBody::process(response, body, text, charset, base);
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_BodyProcessing)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Inflating alone; set against BM_BodyProcessing at 500, it shows what the remaining steps cost.
void BM_Inflate(benchmark::State &state)
{
    const QByteArray html = page(int(state.range(0)));
    const QByteArray compressed = cvTestHttpServer::gzip(html);
    for (auto _ : state) {
        QByteArray body = compressed;
        vxHttpBody::inflate(body);
        benchmark::DoNotOptimize(body.size());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_Inflate)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CookieHeader(benchmark::State &state)
{
    vxCookieJar jar;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        vxHttpResponseHeader header(200);
        // Twenty cookies go to each host and the path has i % 7 letters: i = 65 gives host h3 and
        // path /pp. With 500 cookies there are 25 hosts, and h3 gets numbers 60 to 79.
        header.addValue("Set-Cookie", QString("c%1=value%1; path=/%2").arg(i).arg(QString(i % 7, 'p')));
        jar.setCookies(header, vxUrl(QString("http://h%1.example.com/pppppp").arg(i / 20)));
    }
    const vxUrl url("http://h3.example.com/pppppp/x");
    for (auto _ : state)
        benchmark::DoNotOptimize(jar.cookieHeader(url));
    // Shows how many cookies the jar really holds, which can differ from the number sent.
    state.SetLabel(std::to_string(jar.cookies().size()) + " cookies");
}
BENCHMARK(BM_CookieHeader)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // vxHttp waits in a local event loop, as in the programs
    // Takes the library's own options out of argv, so whatever is left after the program name is
    // unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
