#pragma once

#include <algorithm>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QDomDocument>
#include <QDomElement>
#include <QIODevice>
#include <QString>

// XML binding of the data documents.
//
// A document class lists its fields once, in declaration order; that order is
// the writing order. Everything else follows from the list: clear, isDefault,
// copy and assignment (plain values, compiler generated), ==, the XML writer
// and reader, and for a whole document the text, file and compressed forms.
//
//   class seStartAfter : public vxXmlObject<seStartAfter>
//   {
//   public:
//       static constexpr char xmlTag[] = "seStartAfter";   // element name = class name
//
//       int _Options = 0;        // integral or floating point: attribute
//       QString _Marker;         // text: child element, null by default
//       ::seToken seToken;       // nested object: child element named after its class
//
//       static auto xmlFields()
//       {
//           return vxXml::fields(VX_FIELD(_Options), VX_FIELD(_Marker), VX_FIELD(seToken));
//       }
//   };
//
// Extension points for a new document family:
// - Field kinds: any integral type but bool and any floating-point type is an
//   attribute (floats are written like doubles, "%g" with 6 digits); QString is
//   a text element; a class built on these templates is a nested object. A
//   nested member is named after its class and declared with "::" (as above),
//   so code reads like the XML.
// - Defaults: ordinary member initialisers (`int _PagesDeep = 3;`). clear()
//   restores them and isDefault() compares against them; a missing or
//   malformed attribute still reads as 0, as the readers require.
// - Containers derive from vxXmlList / vxXmlVector / vxXmlSet / vxXmlMap
//   (public std containers). Values are objects or scalars (QString, numbers);
//   map keys are QString or integers. Items are "list", "vector", "set", "map"
//   with "value" (scalar entries), "first" (keys) and "second" (scalar map
//   values). A container may list fields of its own; they follow the items.
// - Whole documents derive from vxXmlDocument<Self, Base, Compression>; Base is
//   vxXmlObject<Self> or a container; vxXmlCompression::Terminated appends a
//   zero byte to the compressed text (reading then skips a BOM and stops at
//   the zero byte), as the custom report file wants.
// - Extra members (setters, helpers) are ordinary members of the class; a
//   class that is a document and also nested elsewhere is both at once.
//
// Reading rules shared by every family: an element of another tag is ignored
// whole; names compare case-sensitively except item tags, which match when
// they occur, ignoring case, inside the full type name ("map", "Map" and
// "std::map" in a map); readers never clear first; a map or set keeps the
// first value of a repeated key; white-space-only text is not content.
// Writing replaces characters XML 1.0 forbids by a blank, so what is written
// always parses again.

struct vxXmlBound
{
};

template <class T> class vxXmlObject;

// Ordered, indented writer (one blank per level, like the DOM's text form).
// Attributes come out in the order they are given.
class vxXmlWriter
{
public:
    explicit vxXmlWriter(QString *out);
    // Writes UTF-8 to the device in chunks; finish() flushes the rest.
    explicit vxXmlWriter(QIODevice *device);
    ~vxXmlWriter();

    vxXmlWriter(const vxXmlWriter &) = delete;
    vxXmlWriter &operator=(const vxXmlWriter &) = delete;

    void writeDeclaration();
    void writeDocType(const char *name);
    void startElement(const char *tag);
    void attribute(const char *name, const QString &value);
    void textElement(const char *name, const QString &value);
    void endElement();
    // False when a write to the device failed.
    bool finish();

private:
    void closeStartTag();
    void indent();
    void flushIfFull();

    QString *_out;
    QString _buffer;
    QIODevice *_device = nullptr;
    int _depth = 0;
    bool _startOpen = false;
    bool _failed = false;
    std::vector<const char *> _open;
};

// The same writer interface onto a DOM document, for callers that build DOM
// trees. With a null parent the element becomes the document element when the
// document has none yet; otherwise it is attached nowhere.
class vxXmlDomWriter
{
public:
    vxXmlDomWriter(QDomDocument &document, const QDomElement &parent);

    void startElement(const char *tag);
    void attribute(const char *name, const QString &value);
    void textElement(const char *name, const QString &value);
    void endElement();

private:
    QDomDocument &_document;
    QDomElement _parent;
    std::vector<QDomElement> _open;
};

namespace vxXml {

// Compressed forms never declare more than this (a larger length counts as a
// corrupt document).
constexpr quint32 maxUncompressedSize = 64u * 1024u * 1024u;

template <class C, class M> struct Field
{
    using Type = M;
    const char *name;
    M C::*member;
};

template <class C, class M> constexpr Field<C, M> field(const char *name, M C::*member)
{
    return { name, member };
}

template <class... F> constexpr std::tuple<F...> fields(F... f)
{
    return std::tuple<F...>(f...);
}

// The text of the first child element named tag whose first child node is
// text; elements of that name without one are passed over. Null when none.
QString childText(const QDomElement &parent, const QString &tag);
// The first child element named tag, else a null element.
QDomElement childElement(const QDomElement &parent, const QString &tag);
// "std::map" -> "map"; other names unchanged.
QString containerTag(const QString &typeName);
// True when tag occurs, ignoring case, inside typeName ("std::vector").
bool isItemTag(const QString &tag, QLatin1String typeName);
// Characters XML 1.0 forbids (controls, U+FFFE/U+FFFF, lone surrogates) become blanks.
QString cleanText(const QString &text);

// Qt's parser takes time that grows with the square of how deep elements
// nest and of how many attributes one element has: a request or schedule of
// a few megabytes kept a run busy for hours. No document the programs read
// comes near these bounds; every reader holds a text to them before the
// parser sees it.
constexpr int maxParseDepth = 256;
constexpr int maxParseAttributes = 1024;

// The one way the bytes of a document become its text. The parser is only
// ever handed that text, never the bytes: given bytes, Qt's reader takes up
// the encoding a declaration names part way through them and reads markup
// that the bounds, which read the text, never saw.
//
// The encoding is chosen once, from the first bytes, as XML 1.0 (Appendix F)
// does: a byte-order mark, else "<" in UTF-32 or UTF-16, else an
// ASCII-compatible text; then the declaration, read in that family. A
// declaration naming an encoding that the first bytes are not in ("UTF-16"
// in an ASCII declaration, "UTF-8" after a UTF-16 byte-order mark) is
// refused: XML counts it a fatal error, and it is how such a document hid
// its markup. Bytes may come in pieces; they are held back only until the
// choice is made (at most declarationWindow of them).
class TextDecoder
{
public:
    enum class Form
    {
        // The byte-order mark or first bytes, else the declaration's
        // encoding, else UTF-8; bytes that are not valid in it are refused,
        // as the parser refused them.
        Declared,
        // UTF-8 whatever a declaration names (the compressed forms, old
        // projects): bytes that are not UTF-8 read as replacement characters.
        Utf8,
        // One character per byte whatever a declaration names (the browser
        // profiles).
        Latin1,
    };
    static constexpr qsizetype declarationWindow = 4096;

    explicit TextDecoder(Form form = Form::Declared);
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Appends the text of the next bytes to text; last: no more follow.
    // False once the bytes are refused: error() says why, and nothing more
    // is decoded.
    bool decode(QByteArrayView bytes, bool last, QString &text);
    const QString &error() const { return _error; }

private:
    bool choose(QByteArrayView bytes, bool last);
    bool refuse(const QString &why);
    static void append(QString &text, QString &&piece);

    Form _form;
    bool _strict;
    // The first bytes, until the encoding is chosen.
    QByteArray _held;
    bool _chosen = false;
    qsizetype _skip = 0; // of the byte-order mark
    struct Converter;
    std::unique_ptr<Converter> _converter;
    QString _error;
};

// The whole text of a document's bytes. False, with a null text and why,
// when they are refused.
bool decode(const QByteArray &bytes, QString &text, QString *why = nullptr,
    TextDecoder::Form form = TextDecoder::Form::Declared);

// Parse a whole document. Element names with colons ("std::map") are accepted;
// Qt's reader alone refuses them. On a parse error writes the debug line
// "<error> in <className> at line=<l> and column=<c>" and returns false.
bool parse(QDomDocument &document, const QString &text, const char *className);
// Bytes: decode() gives the text (the debug line "<why> in <className>" when
// it refuses them), which is parsed as above.
bool parse(QDomDocument &document, const QByteArray &bytes, const char *className);
// Whether parse() takes the text, found without building its tree and
// without a debug line, for a caller that needs only the verdict on many
// texts; rootName, when given, receives the name of the root element of a
// text that parses.
bool parses(const QString &text, QString *rootName = nullptr);

// Counts what the texts of a document hold without building a tree of them,
// against limits, so that a text from outside can be turned away before a
// tree costs time and memory out of all proportion to its size (a few
// kilobytes compressed can nest elements hundreds of thousands deep). Counts
// add up over the texts scanned with one counter.
class BoundsCounter
{
public:
    // The items of the container elements named container (items as the
    // readers take them: tags that occur inside typeName) count for kind.
    struct ItemBound
    {
        QLatin1String container;
        QLatin1String typeName;
        int kind;
    };
    enum Exceeded
    {
        Nothing,
        Depth,
        Elements,
        Items,
        Attributes, // in one element
        Declarations // a document type with declarations of its own
    };

    // kindMax: the most items of each kind; maxElements: of elements in all;
    // maxAttributes: of attributes in one element (the parser compares each
    // with those before it, so thousands already take seconds).
    BoundsCounter(qsizetype maxElements, std::vector<ItemBound> bounds, std::vector<qsizetype> kindMax,
        int maxAttributes);

    // False as soon as the text nests elements deeper than maxDepth levels,
    // passes a count or declares anything in its document type (entities
    // and attribute defaults would grow the tree past what the text shows);
    // exceeded() then says which. The text is not parsed: one pass over its
    // tags, so that what it holds costs no more than reading it.
    bool scan(const QString &text, int maxDepth);
    Exceeded exceeded() const { return _exceeded; }
    // The kind whose count passed its limit (Items).
    int exceededKind() const { return _exceededKind; }

private:
    qsizetype _maxElements;
    int _maxAttributes;
    std::vector<ItemBound> _bounds;
    std::vector<qsizetype> _kindMax;
    std::vector<qsizetype> _kindCount;
    qsizetype _elements = 0;
    Exceeded _exceeded = Nothing;
    int _exceededKind = -1;
};

// qCompress of the UTF-8 text (plus a zero byte when terminated).
QByteArray compress(const QString &text, bool terminated);
// The bytes of a qCompress form (four bytes big-endian length, then a zlib
// stream). Empty when the stream is damaged or truncated, when the length
// declared is above maxSize, or when the stream inflates to more than it
// declares: nothing beyond the declared length is ever allocated. When the
// length declared is above maxSize, tooLarge tells whether the stream really
// inflates past maxSize (found inflating no more than maxSize + 1 bytes), as
// opposed to a damaged one.
QByteArray uncompressBytes(
    const QByteArray &bytes, quint32 maxSize = maxUncompressedSize, bool *tooLarge = nullptr);
// The text of a compressed form (UTF-8, decode()); empty when
// uncompressBytes() gives nothing, or when the text is refused (a debug line
// and why, when given, say why). Terminated: a leading BOM is skipped and the
// text ends at the first zero byte.
QString uncompress(const QByteArray &bytes, bool terminated, quint32 maxSize = maxUncompressedSize,
    bool *tooLarge = nullptr, QString *why = nullptr);

namespace detail {

template <class M> constexpr bool isAttribute = std::is_arithmetic_v<M> && !std::is_same_v<M, bool>;
template <class M> constexpr bool isText = std::is_same_v<M, QString>;
template <class M> constexpr bool isObject = std::is_base_of_v<vxXmlBound, M>;

template <class T, class = void> struct IsContainer : std::false_type
{
};
template <class T> struct IsContainer<T, std::void_t<typename T::vxXmlStd>> : std::true_type
{
};

template <class S> struct ContainerKind;
template <class V, class A> struct ContainerKind<std::list<V, A>>
{
    static constexpr const char *typeName = "std::list";
    static constexpr const char *itemTag = "list";
    static constexpr bool isMap = false;
    using Value = V;
    static void add(std::list<V, A> &items, V &&value) { items.push_back(std::move(value)); }
};
template <class V, class A> struct ContainerKind<std::vector<V, A>>
{
    static constexpr const char *typeName = "std::vector";
    static constexpr const char *itemTag = "vector";
    static constexpr bool isMap = false;
    using Value = V;
    static void add(std::vector<V, A> &items, V &&value) { items.push_back(std::move(value)); }
};
template <class V, class C, class A> struct ContainerKind<std::set<V, C, A>>
{
    static constexpr const char *typeName = "std::set";
    static constexpr const char *itemTag = "set";
    static constexpr bool isMap = false;
    using Value = V;
    static void add(std::set<V, C, A> &items, V &&value) { items.insert(std::move(value)); }
};
template <class K, class V, class C, class A> struct ContainerKind<std::map<K, V, C, A>>
{
    static constexpr const char *typeName = "std::map";
    static constexpr const char *itemTag = "map";
    static constexpr bool isMap = true;
    using Key = K;
    using Value = V;
};

template <class T, class F> void forEachField(F &&f)
{
    std::apply([&f](auto... field) { (f(field), ...); }, T::xmlFields());
}

template <class M> QString scalarText(const M &value)
{
    if constexpr (isText<M>)
        return value;
    else if constexpr (std::is_floating_point_v<M>)
        return QString::number(double(value), 'g', 6);
    else
        return QString::number(value);
}

template <class M> M parseScalar(const QString &text)
{
    if constexpr (isText<M>) {
        return text;
    } else if constexpr (std::is_floating_point_v<M>) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? M(value) : M(0);
    } else if constexpr (std::is_signed_v<M>) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok, 10);
        if (!ok || value < qlonglong(std::numeric_limits<M>::min())
            || value > qlonglong(std::numeric_limits<M>::max()))
            return M(0);
        return M(value);
    } else {
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok, 10);
        if (!ok || value > qulonglong(std::numeric_limits<M>::max()))
            return M(0);
        return M(value);
    }
}

template <class T, class W> void writeObject(const T &object, W &writer);
template <class T> void readObject(T &object, const QDomElement &element);
template <class T> bool equalObject(const T &a, const T &b);

template <class V, class W> void writeItemValue(const V &value, W &writer, const char *attribute)
{
    if constexpr (isObject<V>)
        writeObject(value, writer);
    else
        writer.attribute(attribute, scalarText(value));
}

template <class S, class W> void writeItems(const S &items, W &writer)
{
    using Kind = ContainerKind<S>;
    for (const auto &entry : items) {
        writer.startElement(Kind::itemTag);
        if constexpr (Kind::isMap) {
            writer.attribute("first", scalarText(entry.first));
            writeItemValue(entry.second, writer, "second");
        } else {
            writeItemValue(entry, writer, "value");
        }
        writer.endElement();
    }
}

template <class T, class W> void writeObject(const T &object, W &writer)
{
    writer.startElement(T::xmlTag);
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        static_assert(
            isAttribute<M> || isText<M> || isObject<M>, "field of a kind the XML binding does not know");
        if constexpr (isAttribute<M>)
            writer.attribute(field.name, scalarText(object.*field.member));
    });
    if constexpr (IsContainer<T>::value)
        writeItems(static_cast<const typename T::vxXmlStd &>(object), writer);
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        if constexpr (isText<M>)
            writer.textElement(field.name, object.*field.member);
        else if constexpr (isObject<M>)
            writeObject(object.*field.member, writer);
    });
    writer.endElement();
}

template <class V> V readItemValue(const QDomElement &item, const char *attribute)
{
    V value {};
    if constexpr (isObject<V>)
        readObject(value, item.firstChild().toElement());
    else
        value = parseScalar<V>(item.attribute(QLatin1String(attribute)));
    return value;
}

template <class S> void readItems(S &items, const QDomElement &element)
{
    using Kind = ContainerKind<S>;
    const QLatin1String typeName(Kind::typeName);
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement item = node.toElement();
        if (!isItemTag(item.tagName(), typeName))
            continue;
        if constexpr (Kind::isMap) {
            auto key = parseScalar<typename Kind::Key>(item.attribute(QStringLiteral("first")));
            if (items.count(key)) // the first item of a key wins
                continue;
            items.emplace(std::move(key), readItemValue<typename Kind::Value>(item, "second"));
        } else {
            Kind::add(items, readItemValue<typename Kind::Value>(item, "value"));
        }
    }
}

template <class T> void readObject(T &object, const QDomElement &element)
{
    if (element.isNull() || element.tagName() != QLatin1String(T::xmlTag))
        return;
    if constexpr (IsContainer<T>::value)
        readItems(static_cast<typename T::vxXmlStd &>(object), element);
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        M &value = object.*field.member;
        if constexpr (isAttribute<M>)
            value = parseScalar<M>(element.attribute(QLatin1String(field.name)));
        else if constexpr (isText<M>)
            value = childText(element, QLatin1String(field.name));
        else
            readObject(value, childElement(element, QLatin1String(M::xmlTag)));
    });
}

template <class V> bool equalValue(const V &a, const V &b)
{
    if constexpr (isObject<V>)
        return equalObject(a, b);
    else
        return a == b;
}

template <class S> bool equalItems(const S &a, const S &b)
{
    if (a.size() != b.size())
        return false;
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        if constexpr (ContainerKind<S>::isMap) {
            if (i->first != j->first || !equalValue(i->second, j->second))
                return false;
        } else if (!equalValue(*i, *j)) {
            return false;
        }
    }
    return true;
}

template <class T> bool equalObject(const T &a, const T &b)
{
    bool same = true;
    forEachField<T>([&](auto field) {
        using M = typename decltype(field)::Type;
        if (!same)
            return;
        const M &x = a.*field.member;
        const M &y = b.*field.member;
        if constexpr (isText<M>)
            same = x.isNull() == y.isNull() && x == y; // null and empty differ
        else
            same = equalValue(x, y);
    });
    if constexpr (IsContainer<T>::value)
        same = same
            && equalItems(
                static_cast<const typename T::vxXmlStd &>(a), static_cast<const typename T::vxXmlStd &>(b));
    return same;
}

} // namespace detail

// The most levels of elements a document of class T can have, its own
// element counted: a reader of T never looks deeper.
template <class T> int depthOf()
{
    int below = 0;
    detail::forEachField<T>([&below](auto field) {
        using M = typename decltype(field)::Type;
        if constexpr (detail::isText<M>)
            below = std::max(below, 1);
        else if constexpr (detail::isObject<M>)
            below = std::max(below, depthOf<M>());
    });
    if constexpr (detail::IsContainer<T>::value) {
        using Value = typename detail::ContainerKind<typename T::vxXmlStd>::Value;
        int item = 1;
        if constexpr (detail::isObject<Value>)
            item += depthOf<Value>();
        below = std::max(below, item);
    }
    return 1 + below;
}

} // namespace vxXml

#define VX_FIELD(member) vxXml::field(#member, &vxSelf::member)

// The member family of every bound class. The only virtual member is the
// destructor; copies are plain value copies.
template <class T> class vxXmlObject : public vxXmlBound
{
public:
    using vxSelf = T;

    virtual ~vxXmlObject() = default;

    // A class without fields of its own (a bare container) needs no list.
    static std::tuple<> xmlFields() { return {}; }

    // Back to the defaults of the member initialisers; containers emptied.
    void clear() { self() = T(); }
    // True when every field holds its default (a null text, not an empty
    // one), every nested object is default and every container is empty.
    bool isDefault() const { return vxXml::detail::equalObject(self(), defaultObject()); }

    void toXml(vxXmlWriter &writer) const { vxXml::detail::writeObject(self(), writer); }
    void toXml(QDomDocument &document, const QDomElement &parent) const
    {
        vxXmlDomWriter writer(document, parent);
        vxXml::detail::writeObject(self(), writer);
    }
    // Adds to what the object holds; an element of another tag changes nothing.
    void fromXml(const QDomElement &element) { vxXml::detail::readObject(self(), element); }

    static QString childText(const QDomElement &parent, const QString &tag)
    {
        return vxXml::childText(parent, tag);
    }
    static QString childText(const QString &tag, const QDomElement &parent)
    {
        return vxXml::childText(parent, tag);
    }
    static QDomElement childElement(const QDomElement &parent, const QString &tag)
    {
        return vxXml::childElement(parent, tag);
    }
    static QDomElement childElement(const QString &tag, const QDomElement &parent)
    {
        return vxXml::childElement(parent, tag);
    }

    // Same content as the XML would carry, telling a null text from an empty one.
    friend bool operator==(const T &a, const T &b) { return vxXml::detail::equalObject(a, b); }
    friend bool operator!=(const T &a, const T &b) { return !vxXml::detail::equalObject(a, b); }

protected:
    vxXmlObject() = default;
    vxXmlObject(const vxXmlObject &) = default;
    vxXmlObject &operator=(const vxXmlObject &) = default;

private:
    T &self() { return static_cast<T &>(*this); }
    const T &self() const { return static_cast<const T &>(*this); }
    static const T &defaultObject()
    {
        static const T object;
        return object;
    }
};

// A container class is its standard container (size, iteration, insert ...)
// plus the member family.
template <class T, class Std> class vxXmlContainer : public Std, public vxXmlObject<T>
{
public:
    using vxXmlStd = Std;

    void clear() { vxXmlObject<T>::clear(); }
    static QString containerTag(const QString &typeName) { return vxXml::containerTag(typeName); }
};

template <class T, class V> using vxXmlList = vxXmlContainer<T, std::list<V>>;
template <class T, class V> using vxXmlVector = vxXmlContainer<T, std::vector<V>>;
template <class T, class V> using vxXmlSet = vxXmlContainer<T, std::set<V>>;
template <class T, class K, class V> using vxXmlMap = vxXmlContainer<T, std::map<K, V>>;

enum class vxXmlCompression
{
    Plain,
    Terminated
};

// The whole-document members of a root class.
template <class T, class Base = vxXmlObject<T>, vxXmlCompression Form = vxXmlCompression::Plain>
class vxXmlDocument : public Base
{
public:
    // A document type line naming the class, then the elements; no XML declaration.
    QString toString() const
    {
        QString out;
        vxXmlWriter writer(&out);
        writer.writeDocType(T::xmlTag);
        vxXml::detail::writeObject(self(), writer);
        writer.finish();
        return out;
    }

    // On a parse error: a debug line, and the object keeps what it held.
    // True when the text parsed and its root is this class's element, that is
    // when something was read; a caller that writes the object back (over a
    // stored text) must not do so after false.
    bool fromString(const QString &text)
    {
        QDomDocument document;
        if (!vxXml::parse(document, text, T::xmlTag))
            return false;
        const QDomElement root = document.documentElement();
        this->fromXml(root);
        return root.tagName() == QLatin1String(T::xmlTag);
    }

    // False, writing nothing, unless the device is open for writing; false too
    // when a write fails. Otherwise the XML declaration line, then toString().
    bool save(QIODevice *device) const;

    // False unless the device is open for reading and its content parses.
    bool load(QIODevice *device);

    QByteArray toCompressed() const
    {
        return vxXml::compress(toString(), Form == vxXmlCompression::Terminated);
    }
    // As fromString() on the uncompressed text; bytes that do not uncompress
    // read as an empty text (a debug line, nothing changed, false).
    bool fromCompressed(const QByteArray &bytes)
    {
        return fromString(vxXml::uncompress(bytes, Form == vxXmlCompression::Terminated));
    }

private:
    const T &self() const { return static_cast<const T &>(*this); }
};

template <class T, class Base, vxXmlCompression Form>
bool vxXmlDocument<T, Base, Form>::save(QIODevice *device) const
{
    if (!device || !device->isWritable())
        return false;
    vxXmlWriter writer(device);
    writer.writeDeclaration();
    writer.writeDocType(T::xmlTag);
    vxXml::detail::writeObject(self(), writer);
    return writer.finish();
}

template <class T, class Base, vxXmlCompression Form>
bool vxXmlDocument<T, Base, Form>::load(QIODevice *device)
{
    if (!device || !device->isReadable())
        return false;
    QDomDocument document;
    if (!vxXml::parse(document, device->readAll(), T::xmlTag))
        return false;
    this->fromXml(document.documentElement());
    return true;
}
