// pagegen: the writers of the generated sources (header, allocation and
// external file, initialization file) and the copy of the code section.
//
// Numbers the page keeps in 16 bits are written as signed 16-bit values, as
// the page run time reads them.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "gen.h"
#include "pg.h"
#include "runtime.h"

namespace {

// Turns the page held in the global pg into C source text, sent piece by piece to the generated
// files through the gen_ calls. The outputs depend on each other by name only: sizes, structs and
// prototypes from pg_write_ph are used by the declarations of pg_write_pa_px and by the setup code
// of pg_write_pi. Those names are built from pg.hdr.prefix, an item kind letter and a running
// number, so the writers must walk the same lists in the same order and skip entries under the
// same conditions. Index 0 of the item lists goes with the letter e, index 1 with d.
const char* const pg_kindtext[2] = {"data entry", "display only"};

// Values from 0x8000 up come out negative: 0xFFFF is written as -1, 0x8000 as -32768.
int pg_s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// One character as a piece of text (the kind letter of an item's names):
// a view of the character itself, which must outlive the piece.
std::string_view pg_char(const char& c) { return {&c, 1}; }
// A temporary binds to this overload, so pg_char('e') does not compile instead of giving a view of
// a character that is already gone.
std::string_view pg_char(const char&&) = delete;

// The name of the n-th search key's function: its fnc text, or else
// prefix_sf_n.
void pg_putkeyname(gen_outfile out, const pg_skey& key, std::int16_t n) {
    // The same test on fnc decides in pg_write_pi whether a body is generated. If the two
    // differed, a name would be declared and registered with no function behind it.
    if (key.fnc[0] != '\0')
        gen_put(out, {key.fnc});
    else
        gen_put(out, {pg.hdr.prefix, "_sf_", n});
}

// Numbers 1, 2, ... counted in 16 bits, as the key and table counts are.
std::int16_t pg_next(std::int16_t n) {
    // The sum is formed in int and cut to 16 bits, so 32767 is followed by -32768 without signed
    // overflow.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(n + 1));
}

// The first line of those given (0 when every value is a default): where a
// generated line with several of the author's values begins.
std::int32_t pg_first(std::initializer_list<std::int32_t> lines) {
    for (const std::int32_t l : lines)
        if (l != 0) return l;
    return 0;
}

// Tells which options need a declaration in the header: those whose text names a function, and
// pg_sub, whose text names another page. The text pl_null gets none, and neither do options with
// strings, items or numbers.
bool pg_hasproto(const pg_opt& o) {
    switch (o.type) {
    case pg_bfr: case pg_aft: case pg_inp: case pg_dsp: case pg_clr: case pg_ini: case pg_tbl:
    case pg_sub:
        return !str_eq(o.text, "pl_null");
    default:
        return false;
    }
}

}  // namespace

void pg_write_ph() {
    const char* p = pg.hdr.prefix;
    gen_puts(gen_hdr, "/* Sizes of all arrays. */\n\n");
    gen_printf(gen_hdr, "#define %s_tcnt %d\n", p, pg_tcnt());
    gen_printf(gen_hdr, "#define %s_ecnt %d\n", p, pg_ecnt());
    gen_printf(gen_hdr, "#define %s_dcnt %d\n", p, pg_dcnt());
    gen_printf(gen_hdr, "#define %s_ocnt %d\n", p, pg_ocnt());
    gen_printf(gen_hdr, "#define %s_scnt %d\n", p, pg_scnt());
    gen_puts(gen_hdr, "\n");

    // By character code: digits, upper-case, then lower-case names.
    bool first = true;
    const pg_marktab& misc = pg.marks[pg_mark_misc];
    for (int c = 0; c < 128; ++c) {
        const pg_mark& m = misc.at[c];
        if (m.row == 0) continue;
        if (first) gen_puts(gen_hdr, "/* Miscellaneous position markers. */\n\n");
        first = false;
        const char name = static_cast<char>(c);
        gen_put(gen_hdr, {"#define ", p, "_r_", pg_char(name), " ", m.row, "\n"});
        gen_put(gen_hdr, {"#define ", p, "_c_", pg_char(name), " ", m.col, "\n\n"});
    }

    for (int k = 0; k < 2; ++k) {
        if (pg.items[k].empty()) continue;
        const char letter = k == 0 ? 'e' : 'd';
        gen_printf(gen_hdr, "/* Mnemonic names for %s items. */\n\n", pg_kindtext[k]);
        gen_printf(gen_hdr, "typedef struct %s_%cnam %s_%cnam;\n\n", p, letter, p, letter);
        gen_printf(gen_hdr, "struct %s_%cnam\n {\n", p, letter);
        for (const auto& item : pg.items[k]) gen_put(gen_hdr, {"  pdf_itm *", item->name, ";\n"});
        gen_puts(gen_hdr, " };\n\n");
    }

    gen_puts(gen_hdr, "/* Control block initialization function. */\n\n");
    gen_printf(gen_hdr, "int %s_pagini(void);\n\n", p);

    struct hook {
        const char* value;
        const char* fallback;
        const char* type;
        std::int32_t line;
    };
    const hook hooks[] = {
        {pg.hdr.prep, "pl_null", "int", pg.hdr.prepline},
        {pg.hdr.eabt, "apl_pdferr", "void", pg.hdr.eabtline},
        {pg.hdr.bfrinp, "pl_null", "int", pg.hdr.bfrinpline},
        {pg.hdr.aftinp, "pl_null", "int", pg.hdr.aftinpline},
    };
    first = true;
    for (const hook& h : hooks) {
        if (str_eq(h.value, h.fallback)) continue;
        if (first) gen_puts(gen_hdr, "/* Miscellaneous function prototypes. */\n\n");
        first = false;
        gen_from(gen_hdr, h.line);
        gen_printf(gen_hdr, "%s %s(pdf_map map);\n", h.type, h.value);
        gen_own(gen_hdr);
    }
    if (!first) gen_puts(gen_hdr, "\n");

    if (!pg.skeys.empty()) {
        gen_puts(gen_hdr, "/* Prototypes for search key functions. */\n\n");
        std::int16_t n = 0;
        for (const auto& key : pg.skeys) {
            n = pg_next(n);
            if (key->fnc[0] != '\0') gen_from(gen_hdr, key->fncline);
            gen_put(gen_hdr, {"int "});
            pg_putkeyname(gen_hdr, *key, n);
            gen_put(gen_hdr, {"(pdf_map map);\n"});
            gen_own(gen_hdr);
        }
        gen_puts(gen_hdr, "\n");
    }

    for (int k = 0; k < 2; ++k) {
        first = true;
        for (const auto& item : pg.items[k]) {
            for (const pg_opt* o = item->opts; o != nullptr; o = o->next) {
                if (!pg_hasproto(*o)) continue;
                if (first) gen_printf(gen_hdr, "/* Prototypes for %s item options. */\n\n", pg_kindtext[k]);
                first = false;
                gen_from(gen_hdr, o->line);
                if (o->type == pg_sub) gen_put(gen_hdr, {"extern pdf_mas ", o->text, "_p;\n"});
                else gen_put(gen_hdr, {"int ", o->text, "(pdf_map map);\n"});
                gen_own(gen_hdr);
            }
        }
        if (!first) gen_puts(gen_hdr, "\n");
    }
}

void pg_write_pa_px() {
    const char* p = pg.hdr.prefix;
    gen_puts(gen_alloc, "/* Memory allocation. */\n\n");
    gen_puts(gen_ext, "/* External memory reference. */\n\n");
    const std::string guard =
        gen_fmt("#ifndef %s_tcnt\n#include \"%s\"\n#endif\n\n", p, gen_includename.c_str());
    gen_puts(gen_alloc, guard.c_str());
    gen_puts(gen_ext, guard.c_str());

    gen_decl({"pdf_mas ", p, "_p;"});
    if (pg_ecnt() != 0) gen_decl({p, "_enam ", p, "_en;"});
    if (pg_dcnt() != 0) gen_decl({p, "_dnam ", p, "_dn;"});
    gen_puts(gen_alloc, "\n");
    gen_puts(gen_ext, "\n");
    if (pg_tcnt() != 0) gen_decl({"pdf_txt ", p, "_t[", p, "_tcnt];"});
    if (pg_ecnt() != 0) gen_decl({"pdf_itm ", p, "_e[", p, "_ecnt];"});
    if (pg_dcnt() != 0) gen_decl({"pdf_itm ", p, "_d[", p, "_dcnt];"});
    if (pg_ocnt() != 0) gen_decl({"pdf_opt ", p, "_o[", p, "_ocnt];"});
    if (pg_scnt() != 0) gen_decl({"pdf_ser ", p, "_s[", p, "_scnt];"});
}

namespace {

void pg_write_optionline(const pg_item& item, const pg_opt& o) {
    const char* p = pg.hdr.prefix;
    const std::string_view kind = pg_char(item.kind);
    const char* call = nullptr;
    const char* cast = "";
    switch (o.type) {
    case pg_bfr: case pg_aft: case pg_inp: case pg_dsp: case pg_clr: case pg_ini: case pg_tbl:
        call = "fnc";
        cast = "(pl_fnc)";
        break;
    case pg_ins: case pg_alw: case pg_alr: case pg_alo:
        call = "str";
        break;
    case pg_ald:
        call = "itm";
        break;
    case pg_num:
        gen_put(gen_init, {" pdf_addopt_num(", p, "_", kind, "n.", item.name, ",", p, "_o+", o.index, ",",
                           o.width, ",", o.places, ",", pg_s16(o.flags), ");\n"});
        return;
    case pg_cod:
        gen_put(gen_init, {" pdf_addopt_cod(", p, "_", kind, "n.", item.name, ",", p, "_o+", o.index,
                           ",pdf_opt_dt4,", o.year == 1 ? "dt4_cod_yr4" : "dt4_cod_yr2", ");\n"});
        return;
    case pg_sub:
        gen_put(gen_init, {" pdf_addopt_map(", p, "_", kind, "n.", item.name, ",", p, "_o+", o.index,
                           ",pdf_opt_sub,&", o.text, "_p);\n"});
        return;
    default:
        gen_error("? Illegal option type");
    }
    gen_put(gen_init, {" pdf_addopt_", call, "(", p, "_", kind, "n.", item.name, ",", p, "_o+", o.index,
                       ",pdf_opt_", pg_optname[o.type], ",", cast, o.text, ");\n"});
}

void pg_write_option(const pg_item& item, const pg_opt& o) {
    gen_from(gen_init, o.line);
    pg_write_optionline(item, o);
    gen_own(gen_init);
}

}  // namespace

void pg_write_pi() {
    const pg_settings& h = pg.hdr;
    const char* p = h.prefix;
    gen_puts(gen_init, "/* Setup the pdf_mas. */\n\n");
    gen_printf(gen_init, "int %s_pagini(void)\n{\n", p);
    if (pg.subpages) gen_puts(gen_init, " pdf_icpuse();\n");
    gen_puts(gen_init, " /* Initialize it first. */\n");
    gen_printf(gen_init, " pdf_set_p(&%s_p,", p);
    if (pg_tcnt() != 0) gen_printf(gen_init, "%s_t,", p);
    else gen_puts(gen_init, "NULL,");
    if (pg_scnt() != 0) gen_printf(gen_init, "%s_s,", p);
    else gen_puts(gen_init, "NULL,");
    gen_printf(gen_init, "%s_scnt,%d,%d,%d,%d,\n", p, pg.box.top, pg.box.bottom, pg.box.left,
               pg.box.right);
    // Each hook on the line of the definition that gave it.
    gen_from(gen_init, pg_first({h.prepline, h.eabtline, h.hlpline, h.bfrinpline, h.aftinpline}));
    gen_put(gen_init, {"  (pl_fnc)", h.prep, ","});
    gen_from(gen_init, h.eabtline);
    gen_put(gen_init, {"(pl_fnc)", h.eabt, ","});
    gen_from(gen_init, h.hlpline);
    gen_put(gen_init, {h.hlp, ","});
    gen_from(gen_init, h.bfrinpline);
    gen_put(gen_init, {"(pl_fnc)", h.bfrinp, ","});
    gen_from(gen_init, h.aftinpline);
    gen_put(gen_init, {"(pl_fnc)", h.aftinp, ");\n"});
    gen_own(gen_init);
    if (h.lastenterexit) gen_printf(gen_init, " %s_p.flg|=pdf_flg_ele;\n", p);

    // Text runs go between the quotes as the image has them: definitions
    // carry their own escapes.
    gen_puts(gen_init, " /* Add the text list. */\n");
    for (const auto& t : pg.texts) {
        gen_from(gen_init, t->line);
        gen_put(gen_init, {" pdf_set_t(", t->row, ",", t->col, ",\"", t->text.get(), "\");\n"});
    }
    gen_own(gen_init);
    gen_puts(gen_init, " *pdf_set_tnxt=NULL;\n");

    for (int k = 0; k < 2; ++k) {
        if (pg.items[k].empty()) {
            gen_printf(gen_init, " /* No %s items. */\n", pg_kindtext[k]);
            continue;
        }
        const char letter = k == 0 ? 'e' : 'd';
        gen_printf(gen_init, " /* Add the %s items. */\n", pg_kindtext[k]);
        gen_printf(gen_init, " pdf_set_%c((pdf_itm **)&%s_%cn,%s_%c,%s_%ccnt);\n", letter, p,
                   letter, p, letter, p, letter);
        gen_puts(gen_init, " /* (row,col,cust,mode,fld,hlp) */\n");
        for (const auto& item : pg.items[k]) {
            gen_from(gen_init, pg_first({item->fldline, item->line}));
            gen_put(gen_init, {" pdf_set_i(", item->row, ",", item->col, ",", pg_s16(item->cust), ",",
                               pg_s16(item->mode), ",", item->fld, ",\"", item->name, "\");\n"});
            gen_own(gen_init);
            for (const pg_opt* o = item->opts; o != nullptr; o = o->next) pg_write_option(*item, *o);
        }
    }

    if (pg.skeys.empty()) {
        gen_puts(gen_init, " /* No search keys. */\n");
    } else {
        gen_puts(gen_init, " /* Add the search keys. */\n");
        std::int16_t n = 0;
        for (const auto& key : pg.skeys) {
            n = pg_next(n);
            const std::int32_t fncline = key->fnc[0] != '\0' ? key->fncline : 0;
            gen_from(gen_init, pg_first({fncline, key->keyline}));
            gen_put(gen_init, {" pdf_set_s((pl_fnc)"});
            pg_putkeyname(gen_init, *key, n);
            gen_put(gen_init, {","});
            gen_from(gen_init, key->keyline);
            gen_put(gen_init, {key->key, ");\n"});
            gen_own(gen_init);
        }
    }
    gen_puts(gen_init, " /* Return TRUE iff any setup errors. */\n");
    gen_puts(gen_init, " return pdf_setup_res();\n}\n\n");

    bool first = true;
    std::int16_t n = 0;
    for (const auto& key : pg.skeys) {
        n = pg_next(n);
        if (key->fnc[0] != '\0') continue;
        if (first) gen_puts(gen_init, "/* Search key functions. */\n\n");
        first = false;
        gen_put(gen_init, {"int ", p, "_sf_", n, "(pdf_map map)\n{\n"});
        gen_put(gen_init, {" pdf_keygen(map,", pg_s16(key->mmask), ",", pg_s16(key->lmask), ",\n  "});
        for (const pg_skitm& si : key->items)
            gen_put(gen_init, {p, "_", pg_char(si.item->kind), "n.", si.item->name, ","});
        gen_puts(gen_init, "NULL);\n return 0;\n}\n\n");
    }

    first = true;
    n = 0;
    for (const auto& t : pg.tables) {
        n = pg_next(n);
        if (t->fnc != nullptr) continue;
        if (first) gen_puts(gen_init, "/* Table key functions. */\n\n");
        first = false;
        const int count = static_cast<std::int16_t>(t->tblitms.size());
        gen_put(gen_init, {"int ", p, "_tf_", n, "(pdf_map map)\n{\n"});
        gen_put(gen_init, {" pdf_tbi tiar[", count, "];\n"});
        gen_puts(gen_init, " win_cls *bt;\n");
        gen_from(gen_init, t->btline);
        gen_put(gen_init, {" bt=", t->bt, "();\n"});
        gen_own(gen_init);
        std::int16_t i = 0;
        for (const auto& ti : t->tblitms) {
            gen_from(gen_init, pg_first({ti->dstline, ti->srcline, ti->hdrline, ti->indline, ti->widline}));
            gen_put(gen_init, {" pdf_tblsti(tiar+", i, ","});
            i = pg_next(i);
            gen_from(gen_init, ti->dstline);
            if (ti->item != nullptr) gen_put(gen_init, {p, "_", pg_char(ti->item->kind), "n.", ti->item->name});
            else gen_puts(gen_init, ti->dst);
            gen_put(gen_init, {","});
            gen_from(gen_init, ti->srcline);
            gen_put(gen_init, {ti->src, ","});
            gen_from(gen_init, ti->hdrline);
            gen_put(gen_init, {ti->hdr, ","});
            gen_from(gen_init, ti->indline);
            gen_put(gen_init, {ti->ind, ","});
            gen_from(gen_init, ti->widline);
            gen_put(gen_init, {ti->wid, ",", pg_s16(ti->flags), ");\n"});
            gen_own(gen_init);
        }
        if (t->before != nullptr) {
            gen_from(gen_init, t->beforeline);
            gen_put(gen_init, {" ", t->before, "(map);\n"});
            gen_own(gen_init);
        }
        gen_from(gen_init, pg_first({t->titleline, t->keyline}));
        gen_put(gen_init, {" pdf_tblgen(map,", t->title, ",bt,"});
        gen_from(gen_init, t->keyline);
        gen_put(gen_init, {t->key, ",\n"});
        gen_own(gen_init);
        gen_from(gen_init, pg_first({t->namline, t->nitmline, t->ksamline, t->ndspline}));
        gen_put(gen_init, {"  ", t->nam, ","});
        gen_from(gen_init, t->nitmline);
        gen_put(gen_init, {t->nitm, ","});
        gen_from(gen_init, t->ksamline);
        gen_put(gen_init, {t->ksam, ",", pg_s16(t->flags), ","});
        gen_from(gen_init, t->ndspline);
        gen_put(gen_init, {t->ndsp, ",", count, ",tiar);\n"});
        gen_own(gen_init);
        if (t->after != nullptr) {
            gen_from(gen_init, t->afterline);
            gen_put(gen_init, {" ", t->after, "(map);\n"});
            gen_own(gen_init);
        }
        gen_puts(gen_init, " return 0;\n");
        gen_puts(gen_init, "}\n\n");
    }

    if (h.bckdrp) {
        gen_puts(gen_init, "/* Backdrop preparation function. */\n\n");
        gen_from(gen_init, h.prepline);
        gen_printf(gen_init, "int %s(pdf_map map)\n", h.prep);
        gen_own(gen_init);
        gen_puts(gen_init, "{\n");
        if (!h.noclear) {
            gen_from(gen_init, h.clrfncline);
            gen_printf(gen_init, " %s();\n", h.clrfnc);
            gen_own(gen_init);
        }
        gen_puts(gen_init, " pdf_entbox(map);\n");
        if (h.title != nullptr) {
            gen_from(gen_init, h.titleline);
            gen_printf(gen_init, " pdf_bckttl(map,%s);\n", h.title);
            gen_own(gen_init);
        }
        gen_puts(gen_init, " return 0;\n}\n\n");
    }
}

void pg_copycode() { gen_copycode(false); }
