#include "wqoldprojectreader.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QDebug>
#include <QXmlStreamReader>

#include "vxmaindocument.h"
#include "vxxmlmarkup.h"
#include "wqprojectfile.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("vxMainWindow", text);
}

QString openFaultText(wqProjectFileReader::OpenFault fault)
{
    switch (fault) {
    case wqProjectFileReader::OpenFault::None:
        break;
    case wqProjectFileReader::OpenFault::CannotOpen:
        return tr("The file cannot be read.");
    case wqProjectFileReader::OpenFault::NotProjectFile:
        return tr("The file is not a Corvelle 1.0 project file.");
    case wqProjectFileReader::OpenFault::CutShort:
        return tr("The file is cut short: it ends before the end of the project.");
    case wqProjectFileReader::OpenFault::Damaged:
        return tr("The file is damaged: its last bytes do not fit its contents.");
    }
    return QString();
}

// Refused as no old project: one piece of markup or text run longer than
// this, and a part read as a tree (the rest of the document beside the
// archive, one result, a ranking's comment or date) of more nodes than this,
// about what the whole text's limit of 512 MB allowed when the import read it
// whole. A ranking is walked, not built, so its size is not limited here. The previous version held a whole
// project in memory; its files come nowhere near either.
constexpr qsizetype kMaxMarkup = 64 * 1024 * 1024;
constexpr size_t kMaxTreeNodes = 25'000'000;

// vxXml::parse's re-spelling of colons in element names, on a text that
// comes in pieces. It also chooses where the text is cut for the parser: only
// where a piece of markup begins, so that a text run or a CDATA section
// always reaches it whole, and never after the root element has closed, as
// Qt's reader takes the end of its data after the root for the end of the
// document.
class RespellStream
{
public:
    // The text that can go to the parser now.
    QString feed(QString &&piece)
    {
        if (_text.isEmpty())
            _text = std::move(piece);
        else
            _text.append(piece);
        scan(false);
        if (_text.size() - _cut > kMaxMarkup)
            _overflowed = true;
        if (_cut <= 0 || _tooManyAttributes)
            return QString();
        QString ready = _text.left(_cut);
        _text.remove(0, _cut);
        _scanner.shift(_cut);
        _cut = 0;
        // Cut where markup begins: no reference is split.
        _expansion.count(ready);
        return ready;
    }

    bool overflowed() const { return _overflowed; }
    bool overExpanded() const { return _expansion.exceeded(); }
    // A tag (or document type) of more attributes than the document's
    // parse allows: Qt's reader compares each with those before it, so one
    // tag of 150,000 took 50 s. The scan stops there.
    bool tooManyAttributes() const { return _tooManyAttributes; }

    QString finish()
    {
        scan(true);
        if (_tooManyAttributes)
            return QString();
        _cut = 0;
        _scanner = vxXml::MarkupScanner();
        _expansion.count(_text);
        return std::exchange(_text, QString());
    }

    // The scanner's visitor.
    void markup(qsizetype at)
    {
        if (!_rootClosed)
            _cut = at;
    }
    bool declaration(const vxXml::MarkupScanner::Declaration &declaration)
    {
        if (declaration.attributes > vxXml::maxParseAttributes) {
            _tooManyAttributes = true;
            return false;
        }
        _expansion.declared(declaration);
        return true;
    }
    bool tag(const vxXml::MarkupScanner::Tag &tag)
    {
        if (tag.attributes > vxXml::maxParseAttributes) {
            _tooManyAttributes = true;
            return false;
        }
        std::replace(_p + tag.nameStart, _p + tag.nameEnd, QChar(u':'), QChar(vxXml::colonStandIn));
        if (tag.closing) {
            if (--_depth <= 0)
                _rootClosed = true;
        } else if (!tag.empty) {
            ++_depth;
        } else if (_depth <= 0) {
            _rootClosed = true;
        }
        return true;
    }

private:
    void scan(bool last)
    {
        _p = _text.data();
        _scanner.scan(_text, last, *this);
    }

    QString _text;
    QChar *_p = nullptr;
    vxXml::MarkupScanner _scanner;
    vxXml::EntityExpansion _expansion;
    qsizetype _cut = 0;
    int _depth = 0;
    bool _rootClosed = false;
    bool _overflowed = false;
    bool _tooManyAttributes = false;
};

// The part of a DOM tree that the document's reading rules look at, built
// from the parser's tokens as Qt's DOM builds its own: one node per element,
// per comment or processing instruction, per CDATA section, and per text run
// that is not all white space.
struct LiteNode
{
    enum class Kind : unsigned char
    {
        Element,
        Text,
        Other,
    };
    Kind kind = Kind::Other;
    QString name;
    QString text;
    QXmlStreamAttributes attributes;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
};

class LiteTree
{
public:
    std::vector<LiteNode> nodes;

    const LiteNode &at(int index) const { return nodes[size_t(index)]; }
    int firstChild(int index) const { return at(index).firstChild; }

    // QDomElement::attribute: null when there is none.
    QString attribute(int element, QLatin1String name) const
    {
        for (const QXmlStreamAttribute &attribute : at(element).attributes) {
            if (attribute.qualifiedName() == name)
                return attribute.value().toString();
        }
        return QString();
    }
    int firstChildElement(int element, QLatin1String tag) const
    {
        for (int child = firstChild(element); child >= 0; child = at(child).next) {
            const LiteNode &node = at(child);
            if (node.kind == LiteNode::Kind::Element && node.name == tag)
                return child;
        }
        return -1;
    }
    // vxXml::childText.
    QString childText(int element, QLatin1String tag) const
    {
        for (int child = firstChild(element); child >= 0; child = at(child).next) {
            const LiteNode &node = at(child);
            if (node.kind != LiteNode::Kind::Element || node.firstChild < 0 || node.name != tag)
                continue;
            const LiteNode &first = at(node.firstChild);
            if (first.kind == LiteNode::Kind::Text)
                return first.text;
        }
        return QString();
    }
};

// The binding's readObject over a LiteTree: the same rules, step by step.
template <class T> void readLite(T &object, const LiteTree &tree, int element);

template <class V> V readLiteItemValue(const LiteTree &tree, int item, const char *attribute)
{
    V value {};
    if constexpr (vxXml::detail::isObject<V>) {
        const int first = tree.firstChild(item);
        readLite(value, tree, first >= 0 && tree.at(first).kind == LiteNode::Kind::Element ? first : -1);
    } else {
        value = vxXml::detail::parseScalar<V>(tree.attribute(item, QLatin1String(attribute)));
    }
    return value;
}

template <class S> void readLiteItems(S &items, const LiteTree &tree, int element)
{
    using Kind = vxXml::detail::ContainerKind<S>;
    const QLatin1String typeName(Kind::typeName);
    for (int child = tree.firstChild(element); child >= 0; child = tree.at(child).next) {
        const LiteNode &item = tree.at(child);
        if (item.kind != LiteNode::Kind::Element || !vxXml::isItemTag(item.name, typeName))
            continue;
        if constexpr (Kind::isMap) {
            auto key = vxXml::detail::parseScalar<typename Kind::Key>(
                tree.attribute(child, QLatin1String("first")));
            if (items.count(key))
                continue;
            items.emplace(std::move(key), readLiteItemValue<typename Kind::Value>(tree, child, "second"));
        } else {
            Kind::add(items, readLiteItemValue<typename Kind::Value>(tree, child, "value"));
        }
    }
}

template <class T> void readLite(T &object, const LiteTree &tree, int element)
{
    if (element < 0 || tree.at(element).name != QLatin1String(T::xmlTag))
        return;
    if constexpr (vxXml::detail::IsContainer<T>::value)
        readLiteItems(static_cast<typename T::vxXmlStd &>(object), tree, element);
    vxXml::detail::forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        M &value = object.*field.member;
        if constexpr (vxXml::detail::isAttribute<M>)
            value = vxXml::detail::parseScalar<M>(tree.attribute(element, QLatin1String(field.name)));
        else if constexpr (vxXml::detail::isText<M>)
            value = tree.childText(element, QLatin1String(field.name));
        else
            readLite(value, tree, tree.firstChildElement(element, QLatin1String(M::xmlTag)));
    });
}

// Builds the subtree of one element into a LiteTree from the parser's tokens.
class LiteBuilder
{
public:
    // Elements deeper than depth (the subtree's element is 1) are left out
    // with all they hold.
    void start(LiteTree &tree, int parent, int depth)
    {
        _tree = &tree;
        _open.clear();
        _run.clear();
        _parent = parent;
        _depth = depth;
        _leftOut = 0;
    }
    bool active() const { return _tree != nullptr; }
    bool overflowed() const { return _tree && _tree->nodes.size() > kMaxTreeNodes; }

    // False once the subtree's element has ended.
    bool token(const QXmlStreamReader &reader)
    {
        if (_leftOut > 0) {
            if (reader.tokenType() == QXmlStreamReader::StartElement)
                ++_leftOut;
            else if (reader.tokenType() == QXmlStreamReader::EndElement)
                --_leftOut;
            return true;
        }
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            endRun();
            if (int(_open.size()) >= _depth) {
                _leftOut = 1;
                return true;
            }
            LiteNode node;
            node.kind = LiteNode::Kind::Element;
            node.name = name(reader.qualifiedName());
            node.attributes = reader.attributes();
            _open.push_back(add(std::move(node)));
            return true;
        }
        case QXmlStreamReader::EndElement:
            endRun();
            _open.pop_back();
            if (_open.empty()) {
                _tree = nullptr;
                return false;
            }
            return true;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                endRun();
                LiteNode node;
                node.kind = LiteNode::Kind::Text;
                node.text = reader.text().toString();
                add(std::move(node));
            } else {
                _run.append(reader.text());
            }
            return true;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            endRun();
            add(LiteNode());
            return true;
        default:
            return true;
        }
    }

private:
    int add(LiteNode &&node)
    {
        const int index = int(_tree->nodes.size());
        _tree->nodes.push_back(std::move(node));
        const int parent = _open.empty() ? _parent : _open.back();
        if (parent >= 0) {
            LiteNode &above = _tree->nodes[size_t(parent)];
            if (above.lastChild >= 0)
                _tree->nodes[size_t(above.lastChild)].next = index;
            else
                above.firstChild = index;
            above.lastChild = index;
        }
        return index;
    }

    // Element names repeat; one copy of each is shared.
    QString name(QStringView qualified)
    {
        for (const QString &known : _names) {
            if (known == qualified)
                return known;
        }
        QString fresh = qualified.toString();
        if (_names.size() < kMaxNames)
            _names.push_back(fresh);
        return fresh;
    }
    static constexpr size_t kMaxNames = 64;
    std::vector<QString> _names;

    // The DOM keeps no text that is all white space (in Unicode's sense).
    void endRun()
    {
        if (_run.isEmpty())
            return;
        if (!std::all_of(_run.cbegin(), _run.cend(), [](QChar c) { return c.isSpace(); })) {
            LiteNode node;
            node.kind = LiteNode::Kind::Text;
            node.text = std::move(_run);
            add(std::move(node));
        }
        _run = QString();
    }

    LiteTree *_tree = nullptr;
    int _parent = -1;
    int _depth = 0;
    int _leftOut = 0;
    std::vector<int> _open;
    QString _run;
};

// The attribute "first" of an item, as LiteTree::attribute reads it.
QString firstAttribute(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.qualifiedName() == QLatin1String("first"))
            return attribute.value().toString();
    }
    return QString();
}

// Hands a whole ranking on as the document's JTTerms.
class TermsSink : public wqOldProjectReader::RankingSink
{
public:
    explicit TermsSink(const std::function<bool(int key, JTTerms &ranking)> &ranking)
        : _ranking(ranking)
    { }

    bool begin(int key) override
    {
        _key = key;
        _terms = JTTerms();
        return true;
    }
    bool keyword(const QString &keyword) override
    {
        _engines = &_terms.emplace(keyword, JTEngines()).first->second;
        return true;
    }
    bool engine(int engine) override
    {
        _results = &_engines->emplace(engine, JTResults()).first->second;
        return true;
    }
    bool result(int key, JTResult &result) override
    {
        _results->emplace(key, std::move(result));
        return true;
    }
    bool end(const QString &comment, const QString &date) override
    {
        _terms._FComment = comment;
        _terms._FDate = date;
        const bool go = !_ranking || _ranking(_key, _terms);
        _terms = JTTerms();
        return go;
    }

private:
    const std::function<bool(int key, JTTerms &ranking)> &_ranking;
    int _key = 0;
    JTTerms _terms;
    JTEngines *_engines = nullptr;
    JTResults *_results = nullptr;
};

// One ranking read token by token with readLite's rules, so that what is held
// is its keys, never its results: each result goes to the sink as soon as it
// ends. A value is its item's first child node when that is the value's
// element; an item is the first of its key; the comment and date are the
// first elements of their names whose first child is text.
class RankingWalker
{
public:
    // The ranking's item element is the reader's current token.
    bool start(wqOldProjectReader::RankingSink &sink, int key, bool resultFields)
    {
        _sink = &sink;
        _resultFields = resultFields;
        _open.clear();
        _ignored = 0;
        _keywords.clear();
        _fields.nodes.clear();
        LiteNode root;
        root.kind = LiteNode::Kind::Element;
        _fields.nodes.push_back(std::move(root));
        _commentFound = _dateFound = false;
        _open.push_back({ Role::RankingItem });
        _active = true;
        return _sink->begin(key) || stop();
    }
    bool active() const { return _active; }
    bool overflowed() const { return _builder.overflowed(); }

    // False when the sink said stop; active() is false once the item has ended.
    bool token(const QXmlStreamReader &reader)
    {
        if (_builder.active()) {
            if (!_builder.token(reader))
                return endPart();
            return true;
        }
        const QXmlStreamReader::TokenType type = reader.tokenType();
        if (_ignored > 0) {
            if (type == QXmlStreamReader::StartElement)
                ++_ignored;
            else if (type == QXmlStreamReader::EndElement)
                --_ignored;
            return true;
        }
        switch (type) {
        case QXmlStreamReader::StartElement:
            return endRun() && element(reader);
        case QXmlStreamReader::EndElement:
            return endRun() && endElement();
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                return endRun() && otherNode();
            if (!_open.back().text) {
                const QStringView text = reader.text();
                _open.back().text
                    = !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
            }
            return true;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return endRun() && otherNode();
        default:
            return true;
        }
    }

private:
    enum class Role : unsigned char
    {
        RankingItem,
        Terms,
        KeywordItem,
        Engines,
        EngineItem,
        Results,
        ResultItem,
    };
    struct Frame
    {
        Role role;
        bool decided = false; // an item's first child node was seen
        bool text = false; // the text run under way is not all white space
    };

    static bool isItem(Role role)
    {
        return role == Role::RankingItem || role == Role::KeywordItem || role == Role::EngineItem
            || role == Role::ResultItem;
    }

    bool stop()
    {
        _active = false;
        return false;
    }

    // A run of text that is not all white space is a node of its own.
    bool endRun()
    {
        Frame &top = _open.back();
        if (!top.text)
            return true;
        top.text = false;
        return otherNode();
    }

    // A child node that is no element: an item's value stays empty.
    bool otherNode()
    {
        Frame &top = _open.back();
        if (!isItem(top.role) || top.decided)
            return true;
        top.decided = true;
        return top.role != Role::ResultItem || emptyResult();
    }

    bool emptyResult()
    {
        JTResult result;
        return _sink->result(_resultKey, result) || stop();
    }

    bool element(const QXmlStreamReader &reader)
    {
        Frame &top = _open.back();
        const QStringView name = reader.qualifiedName();
        if (isItem(top.role)) {
            if (top.decided) {
                _ignored = 1;
                return true;
            }
            top.decided = true;
            switch (top.role) {
            case Role::RankingItem:
                return enter(name, QLatin1String(JTTerms::xmlTag), Role::Terms);
            case Role::KeywordItem:
                return enter(name, QLatin1String(JTEngines::xmlTag), Role::Engines);
            case Role::EngineItem:
                return enter(name, QLatin1String(JTResults::xmlTag), Role::Results);
            default:
                break;
            }
            if (name != QLatin1String(JTResult::xmlTag) || !_resultFields) {
                _ignored = 1;
                return emptyResult();
            }
            _part = Part::Result;
            _result.nodes.clear();
            _builder.start(_result, -1, std::numeric_limits<int>::max());
            _builder.token(reader);
            return true;
        }

        const QString tag = name.toString();
        if (vxXml::isItemTag(tag, QLatin1String("std::map")))
            return item(reader, top.role);
        if (top.role == Role::Terms) {
            const bool comment = tag == QLatin1String("_FComment") && !_commentFound;
            const bool date = tag == QLatin1String("_FDate") && !_dateFound;
            if (comment || date) {
                _part = comment ? Part::Comment : Part::Date;
                _builder.start(_fields, 0, 2);
                _builder.token(reader);
                return true;
            }
        }
        _ignored = 1;
        return true;
    }

    bool enter(QStringView name, QLatin1String tag, Role role)
    {
        if (name != tag) {
            _ignored = 1;
            return true;
        }
        _open.push_back({ role });
        return true;
    }

    bool item(const QXmlStreamReader &reader, Role container)
    {
        const QString first = firstAttribute(reader.attributes());
        switch (container) {
        case Role::Terms: {
            QString keyword = vxXml::detail::parseScalar<QString>(first);
            if (!_keywords.insert(keyword).second)
                break;
            _engines.clear();
            _open.push_back({ Role::KeywordItem });
            return _sink->keyword(keyword) || stop();
        }
        case Role::Engines: {
            const int engine = vxXml::detail::parseScalar<int>(first);
            if (!_engines.insert(engine).second)
                break;
            _resultKeys.clear();
            _open.push_back({ Role::EngineItem });
            return _sink->engine(engine) || stop();
        }
        default: {
            const int key = vxXml::detail::parseScalar<int>(first);
            // Keys mostly come in order: a sorted list, appended to.
            if (_resultKeys.empty() || key > _resultKeys.back()) {
                _resultKeys.push_back(key);
            } else {
                const auto at = std::lower_bound(_resultKeys.begin(), _resultKeys.end(), key);
                if (*at == key)
                    break;
                _resultKeys.insert(at, key);
            }
            _resultKey = key;
            _open.push_back({ Role::ResultItem });
            return true;
        }
        }
        _ignored = 1; // the first item of a key wins
        return true;
    }

    bool endElement()
    {
        const Frame top = _open.back();
        _open.pop_back();
        if (top.role == Role::ResultItem && !top.decided && !emptyResult())
            return false;
        if (!_open.empty())
            return true;
        _active = false;
        return _sink->end(
            _fields.childText(0, QLatin1String("_FComment")), _fields.childText(0, QLatin1String("_FDate")));
    }

    // The result or field element built by _builder has ended.
    bool endPart()
    {
        if (_part == Part::Result) {
            JTResult result;
            readLite(result, _result, 0);
            _result.nodes.clear();
            return _sink->result(_resultKey, result) || stop();
        }
        const int field = _fields.at(0).lastChild;
        const int first = _fields.firstChild(field);
        if (first >= 0 && _fields.at(first).kind == LiteNode::Kind::Text)
            (_part == Part::Comment ? _commentFound : _dateFound) = true;
        return true;
    }

    enum class Part
    {
        Result,
        Comment,
        Date,
    };

    wqOldProjectReader::RankingSink *_sink = nullptr;
    bool _resultFields = true;
    bool _active = false;
    std::vector<Frame> _open;
    // While above 0, the tokens of an element not read, until it ends.
    int _ignored = 0;
    std::set<QString> _keywords;
    std::set<int> _engines; // of the keyword under way
    std::vector<int> _resultKeys; // of the engine under way, sorted
    int _resultKey = 0;
    LiteBuilder _builder;
    Part _part = Part::Result;
    LiteTree _result;
    // Under a root, the comment and date elements read so far.
    LiteTree _fields;
    bool _commentFound = false;
    bool _dateFound = false;
};

const QLatin1String kRootTag(VXMainDocument::xmlTag);
const QLatin1String kArchiveTag(JTArchive::xmlTag);

// The parser's tokens turned into the document: the head's elements into one
// LiteTree, each ranking walked as it comes.
class DocumentStream
{
public:
    explicit DocumentStream(const wqOldProjectReader::Pass &pass)
        : _pass(pass)
        , _terms(pass.ranking)
    {
        _reader.setNamespaceProcessing(false);
        vxXml::detail::forEachField<VXMainDocument>([this](auto field) {
            using M = typename decltype(field)::Type;
            if constexpr (vxXml::detail::isText<M>)
                _textFields.insert(QString::fromLatin1(field.name));
            else if constexpr (vxXml::detail::isObject<M>)
                _objectFields.insert(QString::fromLatin1(M::xmlTag));
        });
        // Read as a stream, never into the head; a later one is not read at all.
        _objectFields.erase(QString(kArchiveTag));
    }

    bool overlong()
    {
        return unreadable(
            QStringLiteral("markup longer than %1 characters in VXMainDocument").arg(kMaxMarkup),
            tr("The project in the file is damaged: a piece of its markup is longer than %1 characters.")
                .arg(kMaxMarkup));
    }

    bool tooManyAttributes()
    {
        return unreadable(QStringLiteral("More than %1 attributes in one element in VXMainDocument")
                              .arg(vxXml::maxParseAttributes),
            tr("The project in the file is damaged: one of its elements has more than %1 attributes.")
                .arg(vxXml::maxParseAttributes));
    }

    bool overExpanded()
    {
        return unreadable(QStringLiteral("entities that would expand past %1 characters in VXMainDocument")
                              .arg(vxXml::EntityExpansion::limit),
            tr("The project in the file is too large: its entities would expand to more than %1 characters.")
                .arg(vxXml::EntityExpansion::limit));
    }

    bool add(const QString &text)
    {
        if (!text.isEmpty())
            _reader.addData(text);
        return drain(false);
    }

    // After the last text: the head, when one was asked for.
    bool end()
    {
        if (!drain(true))
            return false;
        if (_pass.head && _rootIsDocument)
            readLite(*_pass.head, _head, 0);
        return true;
    }

    wqOldProjectReader::Result result() const { return _result; }
    // Why the document is unreadable, for the user.
    QString why() const { return _why; }

private:
    bool unreadable(const QString &error, const QString &why)
    {
        qDebug().noquote() << error;
        _result = wqOldProjectReader::Result::Unreadable;
        _why = why;
        return false;
    }

    bool drain(bool last)
    {
        while (!_ended) {
            const QXmlStreamReader::TokenType type = _reader.readNext();
            if (_reader.hasError()) {
                if (!last && _reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true;
                const QString line = QString::number(_reader.lineNumber());
                const QString column = QString::number(_reader.columnNumber());
                return unreadable(QStringLiteral("%1 in %2 at line=%3 and column=%4")
                                      .arg(_reader.errorString(), kRootTag, line, column),
                    tr("The project in the file is damaged at line %2, column %3 of its text: %1")
                        .arg(_reader.errorString(), line, column));
            }
            if (type == QXmlStreamReader::EndDocument)
                _ended = true;
            else if (!token(type))
                return false;
        }
        return true;
    }

    bool token(QXmlStreamReader::TokenType type)
    {
        if (type == QXmlStreamReader::StartElement && ++_depth > VXMainDocument::maxDepth)
            return unreadable(QStringLiteral("elements nested deeper than %1 in VXMainDocument")
                                  .arg(VXMainDocument::maxDepth),
                tr("The project in the file is damaged: its elements are nested deeper than %1.")
                    .arg(VXMainDocument::maxDepth));
        if (type == QXmlStreamReader::EndElement)
            --_depth;

        if (_builder.active() || _walker.active()) {
            if (_builder.overflowed() || _walker.overflowed())
                return unreadable(
                    QStringLiteral("more than %1 nodes in one part of VXMainDocument").arg(kMaxTreeNodes),
                    tr("The project in the file is too large: one of its parts holds more than %1 elements.")
                        .arg(kMaxTreeNodes));
            if (_builder.active()) {
                _builder.token(_reader);
                return true;
            }
            if (!_walker.token(_reader)) {
                _result = wqOldProjectReader::Result::Stopped;
                return false;
            }
            return true;
        }
        if (_skipBelow > 0) {
            if (_depth < _skipBelow)
                _skipBelow = 0;
            return true;
        }
        if (type == QXmlStreamReader::EndElement && _inArchive && _depth < 2)
            _inArchive = false;
        if (type != QXmlStreamReader::StartElement)
            return true;

        const QStringView name = _reader.qualifiedName();
        if (_depth == 1) {
            _rootIsDocument = name == kRootTag;
            if (_rootIsDocument) {
                LiteNode root;
                root.kind = LiteNode::Kind::Element;
                root.name = kRootTag;
                _head.nodes.push_back(std::move(root));
            }
        } else if (_depth == 2 && _rootIsDocument) {
            if (name == kArchiveTag && !_archiveSeen) {
                _archiveSeen = _inArchive = true;
            } else if (_pass.head && wantedInHead(name)) {
                _builder.start(_head, 0, std::numeric_limits<int>::max());
                _builder.token(_reader);
            } else {
                skip();
            }
        } else if (_depth == 3 && _inArchive) {
            return archiveItem(name);
        } else {
            skip();
        }
        return true;
    }

    // The root's elements the head is read from: every one a text field
    // may be read from, the first of each object field's name.
    bool wantedInHead(QStringView name)
    {
        const QString tag = name.toString();
        if (_textFields.count(tag))
            return true;
        return _objectFields.count(tag) && _headSeen.insert(tag).second;
    }

    // An item of the archive, read like the binding reads a map's items.
    bool archiveItem(QStringView name)
    {
        if (!vxXml::isItemTag(name.toString(), QLatin1String("std::map"))) {
            skip();
            return true;
        }
        const int key = vxXml::detail::parseScalar<int>(firstAttribute(_reader.attributes()));
        if (!_keys.insert(key).second) {
            skip(); // the first item of a key wins
            return true;
        }
        const int number = _rankings++;
        if (_pass.wanted && !_pass.wanted(number)) {
            skip();
            return true;
        }
        if (_walker.start(_pass.sink ? *_pass.sink : _terms, key, _pass.resultFields))
            return true;
        _result = wqOldProjectReader::Result::Stopped;
        return false;
    }

    void skip() { _skipBelow = _depth; }

    const wqOldProjectReader::Pass &_pass;
    QXmlStreamReader _reader;
    wqOldProjectReader::Result _result = wqOldProjectReader::Result::Read;
    QString _why;
    std::set<QString> _textFields;
    std::set<QString> _objectFields;
    std::set<QString> _headSeen;
    bool _ended = false;
    int _depth = 0;
    // While above 0, the tokens of an element not read, until it ends.
    int _skipBelow = 0;
    bool _rootIsDocument = false;
    bool _archiveSeen = false;
    bool _inArchive = false;
    std::set<int> _keys;
    int _rankings = 0;
    LiteTree _head;
    LiteBuilder _builder;
    TermsSink _terms;
    RankingWalker _walker;
};

} // namespace

wqOldProjectReader::wqOldProjectReader(const QString &fileName)
    : _fileName(fileName)
{ }

bool wqOldProjectReader::isContainer(QString *why) const
{
    wqProjectFileReader file(_fileName);
    if (file.open())
        return true;
    if (why)
        *why = openFaultText(file.openFault());
    return false;
}

wqOldProjectReader::Result wqOldProjectReader::read(const Pass &pass, QString *why) const
{
    QString ignored;
    if (!why)
        why = &ignored;
    wqProjectFileReader file(_fileName);
    if (!file.open()) {
        *why = openFaultText(file.openFault());
        return Result::Unreadable;
    }
    const qint64 total = file.chunkAreaSize();
    wqReformatStream reformat;
    RespellStream respell;
    DocumentStream document(pass);
    bool stopped = false;
    // What the scan found is refused before the parser sees the text.
    const auto add = [&](const QString &ready) {
        if (respell.overflowed())
            return document.overlong();
        if (respell.tooManyAttributes())
            return document.tooManyAttributes();
        return respell.overExpanded() ? document.overExpanded() : document.add(ready);
    };
    const wqProjectFileReader::Status status
        = file.read([&](QString &&piece) { return add(respell.feed(reformat.feed(std::move(piece)))); },
            [&](qint64 done) {
                stopped = pass.progress && !pass.progress(done, total);
                return !stopped;
            },
            wqProjectFile::maxStreamedTextBytes);
    switch (status) {
    case wqProjectFileReader::Status::Read:
        break;
    case wqProjectFileReader::Status::Stopped:
        *why = document.why();
        return stopped ? Result::Stopped : document.result();
    case wqProjectFileReader::Status::Unreadable:
        *why = tr("The file cannot be read.");
        return Result::Unreadable;
    case wqProjectFileReader::Status::Damaged:
        // The whole text of a damaged file is taken as empty: no document.
        *why = tr("The file is damaged: a compressed part of it cannot be unpacked.");
        return Result::Unreadable;
    case wqProjectFileReader::Status::NotText:
        qDebug().noquote() << QStringLiteral("%1 in %2").arg(file.textError(), kRootTag);
        *why = tr("The file is damaged: its text is not in the encoding of a project file (%1).")
                   .arg(file.textError());
        return Result::Unreadable;
    }
    QString rest = reformat.finish();
    if (!add(respell.feed(std::move(rest))) || !add(respell.finish()) || !document.end()) {
        *why = document.why();
        return document.result();
    }
    return Result::Read;
}
