#pragma once
// What a band holds. Positions are millimetres from the band's top left; a height of 0
// takes the natural height (a text line of the element's font). Elements are found by their
// names ("ppLbl_Mes") to change captions and visibility while the report runs.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace plat::report {

class Band;
class Group;

struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

class Element {
public:
    enum class Type { Label, DBText, DBCalc, SystemVariable, Image, Line, Shape };

    Element(Type type, const QString& name);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Type type() const { return m_type; }
    const QString& name() const { return m_name; }
    Band* band() const { return m_band; }

    Box box;
    bool visible = true;

private:
    friend class Band;
    Type m_type;
    QString m_name;
    Band* m_band = nullptr;
};

// Common to the elements that print text.
class TextElement : public Element {
public:
    using Element::Element;
    QFont font = defaultFont();
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    // Several lines, broken at word boundaries within the width; in a stretching band the
    // band grows to show them all. On one line, a text wider than a box of some width ends
    // in an ellipsis inside it, never drawn over its neighbour.
    bool wordWrap = false;
    // The system's display format ("#,0.00;-#,0.00"); empty prints the default text.
    QString displayFormat;

    static QFont defaultFont();
    // "Arial" at a size in points, with the style flags given.
    static QFont arial(double points, bool bold = false, bool italic = false);
};

// Fixed text.
class Label : public TextElement {
public:
    explicit Label(const QString& name) : TextElement(Type::Label, name) {}
    QString caption;
};

// One column of the current row.
class DBText : public TextElement {
public:
    explicit DBText(const QString& name) : TextElement(Type::DBText, name) {}
    QString fieldName;
    // Leaves the field blank when its value equals the one printed on the line before;
    // printing starts again on every page and with every new instance of suppressionGroup.
    bool suppressRepeatedValues = false;
    Group* suppressionGroup = nullptr;
};

// A running sum of one numeric column since its reset point: the start of the report, or
// the start of every instance of resetGroup. Exact decimal arithmetic.
class DBCalc : public TextElement {
public:
    explicit DBCalc(const QString& name) : TextElement(Type::DBCalc, name) {}
    QString fieldName;
    Group* resetGroup = nullptr;
};

// Values the engine supplies.
class SystemVariable : public TextElement {
public:
    enum class Kind {
        PrintDateTime, // date and time of the run ("dd/mm/yyyy hh:nn" unless a format is set)
        PrintDate,     // date of the run ("dd/mm/yyyy" unless a format is set)
        PageNumber,    // "3"
        PageCount,     // "12"
        PageSetDesc,   // "Página 3 de 12"
    };
    SystemVariable(const QString& name, Kind kind)
        : TextElement(Type::SystemVariable, name), kind(kind) {}
    Kind kind;
};

// A picture stretched to fill its box (the aspect ratio is not kept). tag is free for the
// layout's own use (a "loaded" flag).
class Image : public Element {
public:
    explicit Image(const QString& name) : Element(Type::Image, name) {}
    QImage picture;
    int tag = 0;
};

// A thin rule: horizontal from (left, top) over width, or vertical from (left, top) over
// height; the weight is in points.
class Line : public Element {
public:
    enum class Orientation { Horizontal, Vertical };
    Line(const QString& name, Orientation orientation)
        : Element(Type::Line, name), orientation(orientation) {}
    Orientation orientation;
    double weight = 0.75;
    QColor color = Qt::black;
    // A vertical rule that grows with its stretching band.
    bool stretchWithBand = false;
};

// A filled box; no outline unless outline is set.
class Shape : public Element {
public:
    explicit Shape(const QString& name) : Element(Type::Shape, name) {}
    QColor fill = Qt::white;
    QColor outline = Qt::transparent;
};

} // namespace plat::report
