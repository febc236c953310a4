#!/usr/bin/env python3
"""Old project files (.rkp) for the import tests and the benchmark, written
from the container format: "KQM10", the version byte '1', chunks (uncompressed
length, compressed length, zlib stream; little-endian 32-bit), then the
trailer (largest compressed chunk, largest uncompressed chunk, text length,
"KQM10").

  rkpfixtures.py cases OUTDIR           the reader's cases: NAME.rkp, and NAME.src
                                        with the text that was packed
  rkpfixtures.py worked OUTDIR          worked.rkp: a small old project
  rkpfixtures.py bench OUTFILE R K E N  R rankings of K keywords x E engines x
                                        N results each (R x K x E x N result items),
                                        written as it is made
  rkpfixtures.py fuzz OUTDIR COUNT SEED COUNT mutations of worked.rkp (damaged
                                        containers and damaged documents)
  rkpfixtures.py documents OUTDIR       doc-NAME.rkp: documents whose markup tests
                                        the reading rules, in small chunks
"""
import random
import struct
import sys
import zlib
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr


def pack(text, chunk=4096, t0=None, t1=None, t2=None, head=b'KQM10', version=b'1', tail=b'KQM10',
         chunks=None):
    """The container of text; chunks (a list of (A, B, stream) triples) replaces
    the chunks made from text."""
    if chunks is None:
        chunks = []
        for i in range(0, len(text), chunk):
            part = text[i:i + chunk]
            stream = zlib.compress(part)
            chunks.append((len(part), len(stream), stream))
    body = b''.join(struct.pack('<II', a, b) + s for a, b, s in chunks)
    big0 = max([b for _, b, _ in chunks], default=0)
    big1 = max([a for a, _, _ in chunks], default=0)
    trailer = struct.pack('<III', big0 if t0 is None else t0, big1 if t1 is None else t1,
                          len(text) if t2 is None else t2)
    return head + version + body + trailer + tail


def chunked(text, size):
    out = []
    for i in range(0, len(text), size):
        part = text[i:i + size]
        stream = zlib.compress(part)
        out.append((len(part), len(stream), stream))
    return out


def cases(out):
    out.mkdir(parents=True, exist_ok=True)
    files = {}
    plain = ('<VXMainDocument>' + ''.join('<x n="%d">chunk text %d</x>' % (i, i) for i in range(400))
             + '</VXMainDocument>').encode()
    files['normal'] = (pack(plain, chunk=1000), plain)
    files['one-chunk'] = (pack(b'abc'), b'abc')
    files['empty'] = (pack(b''), b'')
    files['t2-small'] = (pack(plain, chunk=1000, t2=3), plain)
    files['t2-large'] = (pack(plain, chunk=1000, t2=0xFFFFFFFF), plain)
    # A multi-byte character split across two chunks: "ü" is C3 BC.
    umlaut = 'Grüße aus Zürich, 日本語 '.encode() * 50
    files['utf8-split'] = (pack(umlaut, chunk=3), umlaut)
    # Inflated bytes after a zero byte are not text.
    files['zero-byte'] = (pack(b'before\0after', chunk=100) + b'', b'before')
    both = chunked(b'first-', 100) + chunked(b'second\0hidden', 100) + chunked(b'-third', 100)
    files['zero-byte-middle'] = (pack(b'', chunks=both), b'first-second-third')

    # Header and trailer.
    good = pack(plain, chunk=1000)
    files['head-short'] = (b'KQM1', None)
    files['head-wrong'] = (b'XQM10' + good[5:], None)
    files['version-missing'] = (b'KQM10', None)
    files['version-wrong'] = (b'KQM102' + good[6:], None)
    files['tail-wrong'] = (good[:-5] + b'KQM11', None)
    files['tail-short'] = (b'KQM101' + b'KQM10', None)
    # A trailer that declares a compressed chunk larger than the whole file.
    files['t0-huge'] = (pack(plain, chunk=1000, t0=0xFFFFFFFF), None)

    # Broken chunks: true, with an empty text.
    parts = chunked(plain, 1000)
    a, b, s = parts[1]
    files['a-above-t1'] = (pack(plain, chunks=parts[:1] + [(a + 1, b, s)] + parts[2:], t1=max(x for x, _, _ in parts)),
                           b'')
    files['b-above-t0'] = (pack(plain, chunks=parts, t0=max(y for _, y, _ in parts) - 1), b'')
    files['a-too-small'] = (pack(plain, chunks=parts[:1] + [(a - 1, b, s)] + parts[2:],
                                 t1=max(x for x, _, _ in parts)), b'')
    garbage = bytes(range(7, 7 + 40))
    files['no-inflate'] = (pack(plain, chunks=parts[:2] + [(1000, len(garbage), garbage)] + parts[2:]), b'')
    truncated = s[:len(s) // 2]
    files['stream-cut'] = (pack(plain, chunks=parts[:1] + [(a, len(truncated), truncated)] + parts[2:]), b'')
    # The last chunk claims more bytes than are left in the file.
    area = sum(8 + y for _, y, _ in parts)
    last_a, _, last_s = parts[-1]
    files['body-cut'] = (pack(plain, chunks=parts[:-1] + [(last_a, area, last_s)], t0=area), b'')

    for name, (data, text) in files.items():
        (out / (name + '.rkp')).write_bytes(data)
        if text is not None:
            (out / (name + '.src')).write_bytes(text)


def result(title, link, host, pos, rank, page):
    return ('<JTResult><FTitle>%s</FTitle><FResultText>x</FResultText><FHyperlink>%s</FHyperlink>'
            '<FMatchingText>%s</FMatchingText><FPagePos>%s</FPagePos><FRank>%s</FRank><FPageNum>%s</FPageNum>'
            '</JTResult>' % (escape(title), escape(link), escape(host), pos, rank, page))


def old_list(values):
    return '<l>' + ''.join('<i __v=%s/>' % quoteattr(str(v)) for v in values) + '</l>'


def old_map(items):
    return '<m>' + ''.join('<cp __f=%s>%s</cp>' % (quoteattr(str(k)), v) for k, v in items) + '</m>'


def document(urls, terms, engines, archive, template='t'):
    """archive: [(key, date, [(keyword, [(engine, [(n, result_xml)])])])]"""
    rankings = []
    for key, date, keywords in archive:
        kw = old_map((k, '<JTEngines>' + old_map((e, '<JTResults>' + old_map(rs) + '</JTResults>')
                                                  for e, rs in es) + '</JTEngines>') for k, es in keywords)
        rankings.append((key, '<JTTerms>' + kw + '<FComment>c</FComment><FDate>%s</FDate></JTTerms>' % date))
    return ('<VXMainDocument><FSelectionTemplate>%s</FSelectionTemplate>\n' % escape(template)
            + '<JTUrls>' + old_list(urls) + '</JTUrls>\n'
            + '<JTSearchTerms>' + old_list(terms) + '</JTSearchTerms>\n'
            + '<JTEngineSelection>' + old_list(engines) + '</JTEngineSelection>\n'
            + '<JTArchive>' + old_map(rankings) + '</JTArchive>\n'
            + '</VXMainDocument>\n')


def worked(out):
    out.mkdir(parents=True, exist_ok=True)
    results = [
        (1, result('T1', 'http://www.a-example.com/1', 'www.a-example.com', 1, 1, 1)),
        (2, result('T2', 'http://www.a-example.com/2', 'www.a-example.com', 2, 2, 1)),
        (3, result('T3', 'http://www.a-example.com/3', 'www.a-example.com', 1, 11, 2)),
    ]
    text = document([' http://www.b-example.com/x ', 'http://a-example.com/'], ['blue widget', "o'neil"],
                    [131, 77777, 224], [(1, '20070315', [('blue widget', [(131, results)])])])
    (out / 'worked.rkp').write_bytes(pack(text.encode(), chunk=256))
    (out / 'worked.xml').write_text(text, encoding='utf-8')


class ChunkWriter:
    """The container written as the text comes, in chunks of chunk bytes, so
    that a file of any size is made without holding its text."""

    def __init__(self, path, chunk=65536):
        self.out = open(path, 'wb')
        self.out.write(b'KQM10' + b'1')
        self.chunk = chunk
        self.pending = bytearray()
        self.big0 = self.big1 = self.total = 0

    def write(self, text):
        self.pending += text.encode()
        while len(self.pending) >= self.chunk:
            self._flush(self.chunk)

    def _flush(self, size):
        part = bytes(self.pending[:size])
        del self.pending[:size]
        stream = zlib.compress(part)
        self.out.write(struct.pack('<II', len(part), len(stream)) + stream)
        self.big0 = max(self.big0, len(stream))
        self.big1 = max(self.big1, len(part))
        self.total += len(part)

    def close(self):
        if self.pending:
            self._flush(len(self.pending))
        self.out.write(struct.pack('<III', self.big0, self.big1, self.total & 0xFFFFFFFF) + b'KQM10')
        self.out.close()


def bench(path, rankings, keywords, engines, results):
    """R rankings of K keywords x E engines x N results, the layout of
    document(), written ranking by ranking."""
    words = ['keyword %d' % k for k in range(keywords)]
    out = ChunkWriter(path)
    out.write('<VXMainDocument><FSelectionTemplate>t</FSelectionTemplate>\n'
              + '<JTUrls>' + old_list(['http://www.site%d.com/' % n for n in range(10)]) + '</JTUrls>\n'
              + '<JTSearchTerms>' + old_list(words) + '</JTSearchTerms>\n'
              + '<JTEngineSelection>' + old_list([131 + e for e in range(engines)]) + '</JTEngineSelection>\n'
              + '<JTArchive><m>')
    for r in range(rankings):
        per_keyword = []
        for k, word in enumerate(words):
            per_engine = []
            for e in range(engines):
                rs = [(n + 1, result('Result %d of %s' % (n + 1, word), 'http://www.site%d.com/page/%d' % (n, r),
                                     'www.site%d.com' % n, n % 10 + 1, n + 1, n // 10 + 1))
                      for n in range(results)]
                per_engine.append((131 + e, '<JTResults>' + old_map(rs) + '</JTResults>'))
            per_keyword.append((word, '<JTEngines>' + old_map(per_engine) + '</JTEngines>'))
        date = '2007%02d%02d' % (r % 12 + 1, r % 28 + 1)
        out.write('<cp __f="%d"><JTTerms>%s<FComment>c</FComment><FDate>%s</FDate></JTTerms></cp>'
                  % (r + 1, old_map(per_keyword), date))
    out.write('</m></JTArchive>\n</VXMainDocument>\n')
    out.close()


SNIPPETS = ['<cp __f="', '</cp>', '<m>', '</m>', '<l>', '<i __v="', '__v=', '__f=', '<F', '</F', '<JTArchive>',
            '<JTResult>', '<FPageNum>x</FPageNum>', '<FRank>99999999999</FRank>', '<FPagePos>-1</FPagePos>',
            '<FDate></FDate>', '"', "'", '&amp;', '&#0;', '&#xD800;', '<![CDATA[', ']]>', '<!--', '<?x?>',
            '\u00e9', '\u65e5', '\x00', '<JTResults><m><cp __f="0">', 'http://', '<JTUrls><l><i __v=""/></l></JTUrls>']


def documents(out):
    """Markup that the reading rules treat in special ways: text that is all
    white space, comments and instructions before a value, CDATA, entities,
    a document type, items of the same key, rankings out of key order, and
    rankings whose rows are stored in another order than the file's."""
    out.mkdir(parents=True, exist_ok=True)
    r = result('T', 'http://www.a.com/1', 'www.a.com', 1, 1, 1)
    one = '<JTResults><m><cp __f="1">%s</cp></m></JTResults>' % r

    def results(items):
        return '<JTResults><m>' + ''.join(
            '<cp __f="%d">%s</cp>' % (k, result(title, 'http://www.a.com/%d' % k, 'www.a.com', k % 3, k, (k + 1) // 2))
            for k, title in items) + '</m></JTResults>'

    def keyword(name, engines):
        return '<cp __f=%s><JTEngines><m>%s</m></JTEngines></cp>' % (
            quoteattr(name), ''.join('<cp __f="%d">%s</cp>' % (e, value) for e, value in engines))
    docs = {
        'spaces': '<VXMainDocument>\n <FSelectionTemplate> \u00a0\u2003 </FSelectionTemplate>\n'
                  ' <FSelectionTemplate>\n  x  \n</FSelectionTemplate>\n <JTUrls> <l> <i __v=" a.com "/> </l> '
                  '</JTUrls>\n</VXMainDocument>\n',
        'first-child': '<VXMainDocument><FSelectionTemplate><!--c-->t</FSelectionTemplate>'
                       '<FSelectionTemplate><?p x?>u</FSelectionTemplate><FSelectionTemplate><![CDATA[ ]]>v'
                       '</FSelectionTemplate><JTArchive><m><cp __f="1"><!--c--><JTTerms><FDate>d</FDate></JTTerms>'
                       '</cp><cp __f="2"> <JTTerms><FDate>e</FDate></JTTerms></cp><cp __f="3">x<JTTerms>'
                       '<FDate>f</FDate></JTTerms></cp></m></JTArchive></VXMainDocument>',
        'entities': '<?xml version="1.0"?>\n<!DOCTYPE VXMainDocument [\n<!ENTITY w "blue &amp; widget">\n'
                    '<!ENTITY u \'<JTUrls><l><i __v="e.com"/></l></JTUrls>\'>\n]>\n<VXMainDocument>&u;'
                    '<JTSearchTerms><l><i __v="&w;"/><i __v="a&#32;b &lt;c&gt;"/></l></JTSearchTerms>'
                    '<FSelectionTemplate>&w; &#x263A;</FSelectionTemplate></VXMainDocument>\n<!-- after -->\n'
                    '<?after?>\n',
        'keys': '<VXMainDocument><JTArchive><m>'
                + ''.join('<cp __f="%s"><JTTerms><m><cp __f="k%s"><JTEngines><m><cp __f="131">%s</cp></m>'
                          '</JTEngines></cp></m><FDate>2007010%d</FDate></JTTerms></cp>' % (k, k, one, n)
                          for n, k in enumerate(['5', '2', 'x', '5', '9', '-1', '2', ' 3', '']))
                + '<i __v="1"/><map first="4"><JTTerms/></map><cpx __f="8"><JTTerms/></cpx></m></JTArchive>'
                '<JTArchive><m><cp __f="7"><JTTerms/></cp></m></JTArchive></VXMainDocument>',
        'mixed': '<VXMainDocument><JTUrls>a<l><i __v="b.com"/></l>c<!--x--><i\tvalue="d.com" /></JTUrls>'
                 '<JTEngineSelection><l><i __v="131"/><i __v=" 7"/><i __v="x"/></l></JTEngineSelection>'
                 '<JTUrls><l><i __v="ignored.com"/></l></JTUrls>'
                 '<WQSavedReports><FLastPath></FLastPath></WQSavedReports></VXMainDocument>',
        'long-text': '<VXMainDocument><FSelectionTemplate>%s</FSelectionTemplate></VXMainDocument>'
                     % ('word \r\n' * 20000),
        'other-root': '<VXMainDocumentX><JTUrls><l><i __v="a.com"/></l></JTUrls></VXMainDocumentX>',
        'empty-root': '<VXMainDocument/>\n<!--c-->',
        # Keywords, engines and results out of key order, keywords that trim
        # alike, keys given twice, an engine without results.
        'order': '<VXMainDocument><JTSearchTerms><l><i __v="b"/></l></JTSearchTerms><JTEngineSelection><l>'
                 '<i __v="131"/><i __v="224"/></l></JTEngineSelection><JTArchive><m>'
                 '<cp __f="7"><JTTerms><FDate>20070107</FDate><m>'
                 + keyword('c', [(224, results([(3, 'c3'), (1, 'c1'), (4, 'c4'), (1, 'again'), (2, 'c2')])),
                                 (131, results([(1, 'c1'), (2, 'c2')]))])
                 + keyword('a ', [(131, results([(2, 'a2'), (1, 'a1')]))])
                 + keyword(' a', [(131, results([(5, 'lost')])), (224, '<!--x-->' + results([(1, 'none')]))])
                 + keyword('b', [(224, results([(6, 'b6'), (5, 'b5')])), (224, results([(1, 'again')])),
                                 (131, results([(1, 'b1'), (3, 'b3'), (7, 'b7')]))])
                 + keyword('c', [(131, results([(9, 'again')]))])
                 + '</m></JTTerms></cp>'
                 '<cp __f="3"><JTTerms><m>' + keyword('b', [(131, results([(2, 'b2'), (1, 'b1')]))])
                 + '</m><FDate>20070103</FDate></JTTerms></cp>'
                 '</m></JTArchive></VXMainDocument>',
    }
    for name, text in docs.items():
        for chunk in (1, 3, 4096):
            (out / ('doc-%s-%d.rkp' % (name, chunk))).write_bytes(pack(text.encode(), chunk=chunk))


def entities(out):
    """References to a long entity of text, and to nested ones, up to what
    they may add and past it, in chunks of 1 and 4096 bytes."""
    out.mkdir(parents=True, exist_ok=True)
    long_entity = '<!ENTITY e "%s">' % ('x' * 4096)
    nested = "<!ENTITY n0 'xxxxxxxxxx'>" + ''.join(
        "<!ENTITY n%d '%s'>" % (i, ('&n%d;' % (i - 1)) * 10) for i in range(1, 3))
    docs = {
        'within': (long_entity, '&e;' * 1024),
        'past': (long_entity, '&e;' * 1025),
        # 1,000 characters each, within what Qt's reader lets one grow to.
        'nested-past': (nested, '&n2;' * 4200),
    }
    for name, (subset, refs) in docs.items():
        text = ('<?xml version="1.0"?>\n<!DOCTYPE VXMainDocument [%s]>\n<VXMainDocument><FSelectionTemplate>'
                '%s&amp;</FSelectionTemplate><JTUrls><l><i __v="a.com"/></l></JTUrls></VXMainDocument>'
                % (subset, refs))
        for chunk in (1, 4096):
            (out / ('entities-%s-%d.rkp' % (name, chunk))).write_bytes(pack(text.encode(), chunk=chunk))


def mutate_text(rng, text):
    text = bytearray(text)
    for _ in range(rng.randint(1, 4)):
        kind = rng.randrange(4)
        at = rng.randrange(len(text) + 1)
        if kind == 0 and text:
            text[min(at, len(text) - 1)] = rng.randrange(256)
        elif kind == 1:
            del text[at:at + rng.randint(1, 40)]
        elif kind == 2:
            end = min(len(text), at + rng.randint(1, 200))
            text[at:at] = text[at:end]
        else:
            text[at:at] = rng.choice(SNIPPETS).encode('utf-8', 'surrogatepass')
    return bytes(text)


EDGES = [0, 1, 2, 255, 256, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF]


def mutate_container(rng, data):
    data = bytearray(data)
    kind = rng.randrange(4)
    if kind == 0:
        for _ in range(rng.randint(1, 8)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif kind == 1:
        # A length field: one of the trailer's or the first chunks'.
        fields = [len(data) - 17, len(data) - 13, len(data) - 9, 6, 10]
        at = rng.choice(fields)
        value = rng.choice(EDGES + [len(data), len(data) - 23, rng.randrange(1 << 32)])
        data[at:at + 4] = struct.pack('<I', value)
    elif kind == 2:
        del data[rng.randrange(len(data)):]
    else:
        at = rng.randrange(len(data))
        data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 64)))
    return bytes(data)


def fuzz(out, count, seed):
    worked(out)
    text = (out / 'worked.xml').read_bytes()
    packed = (out / 'worked.rkp').read_bytes()
    rng = random.Random(seed)
    for n in range(count):
        if n % 2 == 0:
            data = mutate_container(rng, packed)
        else:
            data = pack(mutate_text(rng, text), chunk=rng.choice([1, 7, 64, 256, 4096]))
        (out / ('fuzz-%04d.rkp' % n)).write_bytes(data)


if __name__ == '__main__':
    if len(sys.argv) >= 3 and sys.argv[1] == 'cases':
        cases(Path(sys.argv[2]))
    elif len(sys.argv) >= 3 and sys.argv[1] == 'worked':
        worked(Path(sys.argv[2]))
    elif len(sys.argv) >= 3 and sys.argv[1] == 'documents':
        documents(Path(sys.argv[2]))
    elif len(sys.argv) >= 3 and sys.argv[1] == 'entities':
        entities(Path(sys.argv[2]))
    elif len(sys.argv) == 5 and sys.argv[1] == 'fuzz':
        fuzz(Path(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) == 7 and sys.argv[1] == 'bench':
        bench(sys.argv[2], *map(int, sys.argv[3:]))
    else:
        sys.exit(__doc__)
