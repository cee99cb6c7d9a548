#pragma once

// The output choice of one report as the package run sees it: which of the two boxes exist
// and which are ticked.
struct EstadoFormatoRel {
    bool temPdf = false;
    bool pdf = false;
    bool temXls = false;
    bool xls = false;
};

// PDF is the fallback: it is used when its box is ticked and also whenever no Excel is asked.
inline bool UsaPDF(const EstadoFormatoRel& f) {
    return (f.temPdf && f.pdf) || !(f.temXls && f.xls);
}
inline bool UsaExcel(const EstadoFormatoRel& f) {
    return f.temXls && f.xls;
}
