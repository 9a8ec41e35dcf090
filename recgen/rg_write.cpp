// recgen: the writers of the four generated files and the code section
// copier. Each writer runs when the part of the definition it needs has been
// read; see rg.h for who calls which.

#include <initializer_list>
#include <string>
#include <string_view>

#include "gen.h"
#include "rg.h"
#include "runtime.h"

namespace {

// Each field type's member in the record buffer structure, up to the name:
// its C type (st and rs fields are character arrays of their length).
constexpr std::string_view rg_memberhead[rg_ntypes] = {
    "  pl_uc ", "  pl_uc ", "  pl_uc ", "  pl_ss ", "  pl_sl ", "  float ", "  double ", "  dt4_dat ", "  pl_us "};

bool rg_isarray(rg_type t) { return t == rg_st || t == rg_rs; }
bool rg_hasnumber(rg_type t) { return t != rg_ch && t != rg_dt && t != rg_tm; }

void rg_member(const rg_field& f) {
    if (rg_isarray(f.type))
        gen_put(gen_hdr, {rg_memberhead[f.type], f.id(), "[", f.number, "];\n"});
    else
        gen_put(gen_hdr, {rg_memberhead[f.type], f.id(), ";\n"});
}

// The call that defines one field in the initialization function, after the
// head of the call for its type (see rg_wrinithead). Arrays are passed as
// they are, every other member by its address; the types without a number
// have no second argument.
void rg_fielddef(const rg_field& f, const std::string& head) {
    if (rg_hasnumber(f.type))
        gen_put(gen_init, {head, f.id(), ",", f.number, ");\n"});
    else
        gen_put(gen_init, {head, f.id(), ");\n"});
}

// The key function name: prefix_kf_name for a key built from fields, else
// the fnc text.
void rg_putkeyfnc(gen_outfile out, const rg_key& key) {
    if (key.fields.empty())
        gen_put(out, {key.fnc});
    else
        gen_put(out, {rg_rec.prefix, "_kf_", key.name});
}

// The end of the record buffer structure, from the recsiz override.
void rg_sizeline() {
    if (rg_rec.recsiz == 0) {
        gen_printf(gen_hdr, "  /* Record size %d bytes. */\n", rg_rec.size);
    } else if (rg_rec.recsiz > rg_rec.size) {
        if (const rg_field* f = rg_fieldnames.find("recsizfil"))
            front_warn(f->line, "field name 'recsizfil' is also the name of the filler member that recsiz= adds");
        gen_from(gen_hdr, rg_rec.recsizline);
        gen_printf(gen_hdr, "  pl_uc recsizfil[%d];\n", rg_rec.recsiz - rg_rec.size);
        gen_own(gen_hdr);
    } else if (rg_rec.recsiz < rg_rec.size) {
        gen_errorwhy("? Actual recordsize exceeds 'recsiz=' override", rg_rec.recsizline, [] {
            return "the fields take " + std::to_string(rg_rec.size) + " bytes, and recsiz= asks for " +
                   std::to_string(rg_rec.recsiz);
        });
    }
}

// The first line of those given (0 when every value is a default): where a
// generated line with several of the author's values begins.
std::int32_t rg_first(std::initializer_list<std::int32_t> lines) {
    for (const std::int32_t l : lines)
        if (l != 0) return l;
    return 0;
}

// A value of the author's and the definition line it was written on.
struct rg_value {
    std::int32_t line;
    const char* text;
};

// The line that ends a call with three of the author's values,
// "  LEADA,B,C);": it begins at first (the line of the value written
// first), and B and C each follow on the line that gave them.
void rg_wrtail(std::int32_t first, const char* lead, const char* a, rg_value b, rg_value c) {
    gen_from(gen_init, first);
    gen_put(gen_init, {"  ", lead, a, ","});
    gen_from(gen_init, b.line);
    gen_put(gen_init, {b.text, ","});
    gen_from(gen_init, c.line);
    gen_put(gen_init, {c.text, ");\n"});
    gen_own(gen_init);
}

}  // namespace

void rg_wrheader() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_hdr, "/* Number of fields in record. */\n\n");
    gen_printf(gen_hdr, "#define %s_fcnt %d\n\n", p, rg_rec.count);
    gen_puts(gen_hdr, "/* Data buffer for record. */\n\n");
    gen_printf(gen_hdr, "typedef struct %s_buf %s_buf;\n\n", p, p);
    gen_printf(gen_hdr, "struct %s_buf\n {\n", p);
    for (const rg_field& f : rg_fields) {
        gen_from(gen_hdr, f.line);
        rg_member(f);
    }
    gen_own(gen_hdr);
    rg_sizeline();
    gen_puts(gen_hdr, " };\n\n");
    gen_puts(gen_hdr, "/* Mnemonically named field def pointers. */\n\n");
    gen_printf(gen_hdr, "typedef struct %s_nam %s_nam;\n\n", p, p);
    gen_printf(gen_hdr, "struct %s_nam\n {\n", p);
    for (const rg_field& f : rg_fields) {
        gen_from(gen_hdr, f.line);
        gen_put(gen_hdr, {"  ddf_fld *", f.id(), ";\n"});
    }
    gen_own(gen_hdr);
    gen_puts(gen_hdr, " };\n\n");
    gen_puts(gen_hdr, "/* Control block initialization function. */\n\n");
    gen_printf(gen_hdr, "int %s_recini(void);\n\n", p);
    if (rg_rec.xpfnc[0] != '\0') {
        gen_puts(gen_hdr, "/* Extra processing function. */\n\n");
        gen_from(gen_hdr, rg_rec.xpfncline);
        gen_printf(gen_hdr, "int %s(ddf_rep rep);\n", rg_rec.xpfnc);
        gen_own(gen_hdr);
        gen_puts(gen_hdr, "\n");
    }
}

void rg_wrdeclheads() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_alloc, "/* Memory allocation. */\n\n");
    gen_puts(gen_ext, "/* External declarations. */\n\n");
    const std::string include =
        gen_fmt("#ifndef %s_fcnt\n#include \"%s\"\n#endif\n\n", p, gen_includename.c_str());
    gen_puts(gen_alloc, include.c_str());
    gen_puts(gen_ext, include.c_str());
    gen_decl({p, "_buf ", p, "_b;"});
    gen_decl({p, "_nam ", p, "_fn;"});
    gen_decl({"ddf_rec ", p, "_r;"});
    gen_decl({"ddf_fld ", p, "_f[", p, "_fcnt];"}, true);
}

void rg_wrinithead() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_init, "/* Initialize the record definition. */\n\n");
    gen_printf(gen_init, "int %s_recini(void)\n{\n", p);
    gen_puts(gen_init, " /* Link in data types. */\n");
    for (int t = 0; t < rg_ntypes; ++t)
        if (rg_rec.used[t]) gen_printf(gen_init, " dfm_lnk_%s();\n", rg_typecode[t]);
    gen_puts(gen_init, " /* Setup the control structure. */\n");
    gen_printf(gen_init, " ddf_setmas(&%s_r,%s_f,%s_fcnt,(ddf_fld **)&%s_fn,\n", p, p, p, p);
    // Each value on the line of the definition that gave it.
    const rg_header& r = rg_rec;
    gen_from(gen_init, rg_first({r.fileline, r.descline}));
    gen_put(gen_init, {"  ", r.file, ","});
    gen_from(gen_init, r.descline);
    gen_put(gen_init, {r.desc, ",(pl_ptr)&", p, "_b,sizeof(", p, "_buf),\n"});
    gen_own(gen_init);
    rg_wrtail(rg_first({r.eabtline, r.hlpline, r.rnamline}), "(pl_fnc)", r.eabt, {r.hlpline, r.hlp},
              {r.rnamline, r.rnam});
    if (r.xpfnc[0] != '\0') {
        gen_from(gen_init, r.xpfncline);
        gen_printf(gen_init, " %s_r.xpfnc=(pl_fnc)%s;\n", p, r.xpfnc);
        gen_own(gen_init);
    }
    if (r.demmax[0] != '\0') {
        gen_from(gen_init, r.demmaxline);
        gen_printf(gen_init, " %s_r.mfs.demmax=%s;\n", p, r.demmax);
        gen_own(gen_init);
    }
    gen_puts(gen_init, " /* Define fields in record. */\n");
    // The head of each type's call, " ddf_setfld_st(bench_b." and so on,
    // is the same for every field of the type.
    std::string heads[rg_ntypes];
    for (int t = 0; t < rg_ntypes; ++t) {
        const char* address = rg_isarray(static_cast<rg_type>(t)) ? "" : "&";
        heads[t] = gen_fmt(" ddf_setfld_%s(%s%s_b.", rg_typecode[t], address, p);
    }
    for (const rg_field& f : rg_fields) {
        gen_from(gen_init, f.line);
        rg_fielddef(f, heads[f.type]);
    }
    gen_own(gen_init);
}

void rg_wridxheads() {
    gen_puts(gen_alloc, "/* Indexes */\n\n");
    gen_puts(gen_ext, "/* Indexes */\n\n");
    gen_puts(gen_init, " /* Define indexes. */\n");
}

void rg_wrindex(const rg_index& x) {
    const char* p = rg_rec.prefix;
    gen_from(gen_init, x.line);
    gen_put(gen_init, {" ddf_setidx(&", p, "_i_", x.name, ","});
    gen_from(gen_init, x.fileline);
    gen_put(gen_init, {x.file, ",\n"});
    rg_wrtail(rg_first({x.descline, x.bfacline, x.mkszline, x.line}), "", x.desc, {x.bfacline, x.bfac},
              {x.mkszline, x.mksz});
    gen_decl({"ddf_idx ", p, "_i_", x.name, ";"}, false, x.line);
}

void rg_wrkeysline() {
    gen_puts(gen_alloc, "\n");
    gen_puts(gen_ext, "\n");
}

void rg_wrkeys() {
    const std::string_view p = rg_rec.prefix;
    gen_puts(gen_hdr, "/* Key generation functions. */\n\n");
    gen_puts(gen_alloc, "/* Keys. */\n\n");
    gen_puts(gen_ext, "/* Keys. */\n\n");
    gen_puts(gen_init, " /* Define keys. */\n");
    for (const auto& key : rg_keys) {
        const rg_key& k = *key;
        const std::string_view n = k.name;
        // The key function's name comes from fnc= only for a key without fields.
        const std::int32_t fncline = k.fields.empty() ? rg_first({k.fncline, k.line}) : k.line;
        const std::int32_t bufsizline = rg_first({k.bufsizline, k.line});
        gen_decl({"ddf_key ", p, "_k_", n, ";"}, false, k.line);
        gen_decl({"pl_uc ", p, "_ko_", n, "[", k.bufsiz, "];"}, false, bufsizline);
        gen_decl({"pl_uc ", p, "_kn_", n, "[", k.bufsiz, "];"}, true, bufsizline);
        gen_from(gen_hdr, fncline);
        gen_put(gen_hdr, {"int "});
        rg_putkeyfnc(gen_hdr, k);
        gen_put(gen_hdr, {"(ddf_rep rep,pl_str buf);\n"});
        gen_own(gen_hdr);
        gen_from(gen_init, k.line);
        gen_put(gen_init, {" ddf_setkey(&", p, "_k_", n, ",(pl_fnc)"});
        gen_from(gen_init, fncline);
        rg_putkeyfnc(gen_init, k);
        gen_put(gen_init, {",&", p, "_i_", k.index->name, ",\n"});
        gen_from(gen_init, k.line);
        gen_put(gen_init, {"  ", p, "_ko_", n, ",", p, "_kn_", n, ",sizeof(", p, "_kn_", n, "));\n"});
        gen_own(gen_init);
    }
    gen_puts(gen_init, " /* Check everything went okay. */\n");
    gen_puts(gen_init, " return ddf_setup_res();\n}\n\n");
    gen_puts(gen_init, "/* Key building functions. */\n\n");
    const std::string member = std::string(p) + "_fn.";
    for (const auto& key : rg_keys) {
        const rg_key& k = *key;
        if (k.fields.empty()) continue;
        gen_put(gen_init, {"int ", p, "_kf_", k.name, "(ddf_rep rep,pl_str buf)\n"});
        gen_put(gen_init, {"{\n"});
        gen_from(gen_init, rg_first({k.prefixline, k.minline, k.line}));
        gen_put(gen_init, {" return ddf_keystr(rep,buf,", k.prefix, ","});
        gen_from(gen_init, k.minline);
        gen_put(gen_init, {k.min, ","});
        for (const rg_keyfld& kf : k.fields) gen_put(gen_init, {member, kf.field->id(), ","});
        gen_puts(gen_init, "NULL);\n");
        gen_own(gen_init);
        gen_puts(gen_init, "}\n\n");
    }
}

void rg_copycode() { gen_copycode(true); }
