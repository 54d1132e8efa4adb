#pragma once
// The words of a PDF as poppler's pdftotext -bbox places them, and the checks every printed
// page must pass: no word over another, none beyond the paper's margins.
#include <QRectF>
#include <QString>
#include <vector>

struct PalavraPdf {
    int pagina = 0; // 1-based
    QString texto;
    QRectF caixa; // points from the page's top left
};

struct PaginaPdf {
    double largura = 0;
    double altura = 0;
    std::vector<PalavraPdf> palavras;
};

// Every page of the file, with its words; fails the test when pdftotext cannot read it.
std::vector<PaginaPdf> paginasPdf(const QString& pdf);

// One description per pair of words of a page whose boxes overlap ("página 3: \"1\"
// [x 120.1-131.0, y 80.2-89.1] sobre \"25/02/2024\" [...]"); empty when none does.
std::vector<QString> palavrasSobrepostas(const QString& pdf);

// One description per word that reaches into a margin of its page (margins in points).
std::vector<QString> palavrasForaDaArea(const QString& pdf, double margem);
