// recgen: the writers of the four generated files and the code section
// copier. Each writer runs when the part of the definition it needs has been
// read; see rg.h for who calls which.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "gen.h"
#include "rg.h"
#include "runtime.h"

namespace {

// The member of the record buffer structure for one field.
void rg_member(const rg_field& f) {
    switch (f.type) {
    case rg_st:
    case rg_rs: gen_printf(gen_hdr, "  pl_uc %s[%d];\n", f.name, f.number); break;
    case rg_ch: gen_printf(gen_hdr, "  pl_uc %s;\n", f.name); break;
    case rg_sh: gen_printf(gen_hdr, "  pl_ss %s;\n", f.name); break;
    case rg_ln: gen_printf(gen_hdr, "  pl_sl %s;\n", f.name); break;
    case rg_fl: gen_printf(gen_hdr, "  float %s;\n", f.name); break;
    case rg_db: gen_printf(gen_hdr, "  double %s;\n", f.name); break;
    case rg_dt: gen_printf(gen_hdr, "  dt4_dat %s;\n", f.name); break;
    case rg_tm: gen_printf(gen_hdr, "  pl_us %s;\n", f.name); break;
    }
}

// The call that defines one field in the initialization function. Arrays
// are passed as they are, every other member by its address.
void rg_fielddef(const rg_field& f) {
    const char* p = rg_rec.prefix;
    const char* c = rg_typecode[f.type];
    switch (f.type) {
    case rg_st:
    case rg_rs: gen_printf(gen_init, " ddf_setfld_%s(%s_b.%s,%d);\n", c, p, f.name, f.number); break;
    case rg_sh:
    case rg_ln:
    case rg_fl:
    case rg_db: gen_printf(gen_init, " ddf_setfld_%s(&%s_b.%s,%d);\n", c, p, f.name, f.number); break;
    case rg_ch:
    case rg_dt:
    case rg_tm: gen_printf(gen_init, " ddf_setfld_%s(&%s_b.%s);\n", c, p, f.name); break;
    }
}

// The end of the record buffer structure, from the recsiz override.
void rg_sizeline() {
    if (rg_rec.recsiz == 0) {
        gen_printf(gen_hdr, "  /* Record size %d bytes. */\n", rg_rec.size);
    } else if (rg_rec.recsiz > rg_rec.size) {
        gen_printf(gen_hdr, "  pl_uc recsizfil[%d];\n", rg_rec.recsiz - rg_rec.size);
    } else if (rg_rec.recsiz < rg_rec.size) {
        gen_error("? Actual recordsize exceeds 'recsiz=' override");
    }
}

}  // namespace

void rg_wrheader() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_hdr, "/* Number of fields in record. */\n\n");
    gen_printf(gen_hdr, "#define %s_fcnt %d\n\n", p, rg_rec.count);
    gen_puts(gen_hdr, "/* Data buffer for record. */\n\n");
    gen_printf(gen_hdr, "typedef struct %s_buf %s_buf;\n\n", p, p);
    gen_printf(gen_hdr, "struct %s_buf\n {\n", p);
    for (const auto& f : rg_fields) rg_member(*f);
    rg_sizeline();
    gen_puts(gen_hdr, " };\n\n");
    gen_puts(gen_hdr, "/* Mnemonically named field def pointers. */\n\n");
    gen_printf(gen_hdr, "typedef struct %s_nam %s_nam;\n\n", p, p);
    gen_printf(gen_hdr, "struct %s_nam\n {\n", p);
    for (const auto& f : rg_fields) gen_printf(gen_hdr, "  ddf_fld *%s;\n", f->name);
    gen_puts(gen_hdr, " };\n\n");
    gen_puts(gen_hdr, "/* Control block initialization function. */\n\n");
    gen_printf(gen_hdr, "int %s_recini(void);\n\n", p);
    if (rg_rec.xpfnc[0] != '\0') {
        gen_puts(gen_hdr, "/* Extra processing function. */\n\n");
        gen_printf(gen_hdr, "int %s(ddf_rep rep);\n\n", rg_rec.xpfnc);
    }
}

void rg_wrdeclheads() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_alloc, "/* Memory allocation. */\n\n");
    gen_puts(gen_ext, "/* External declarations. */\n\n");
    const std::string include =
        gen_fmt("#ifndef %s_fcnt\n#include \"%s\"\n#endif\n\n", p, gen_outname[gen_hdr].c_str());
    gen_puts(gen_alloc, include.c_str());
    gen_puts(gen_ext, include.c_str());
    gen_decl(gen_fmt("%s_buf %s_b;", p, p));
    gen_decl(gen_fmt("%s_nam %s_fn;", p, p));
    gen_decl(gen_fmt("ddf_rec %s_r;", p));
    gen_decl(gen_fmt("ddf_fld %s_f[%s_fcnt];", p, p), true);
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
    gen_printf(gen_init, "  %s,%s,(pl_ptr)&%s_b,sizeof(%s_buf),\n", rg_rec.file, rg_rec.desc, p, p);
    gen_printf(gen_init, "  (pl_fnc)%s,%s,%s);\n", rg_rec.eabt, rg_rec.hlp, rg_rec.rnam);
    if (rg_rec.xpfnc[0] != '\0') gen_printf(gen_init, " %s_r.xpfnc=(pl_fnc)%s;\n", p, rg_rec.xpfnc);
    if (rg_rec.demmax[0] != '\0') gen_printf(gen_init, " %s_r.mfs.demmax=%s;\n", p, rg_rec.demmax);
    gen_puts(gen_init, " /* Define fields in record. */\n");
    for (const auto& f : rg_fields) rg_fielddef(*f);
}

void rg_wridxheads() {
    gen_puts(gen_alloc, "/* Indexes */\n\n");
    gen_puts(gen_ext, "/* Indexes */\n\n");
    gen_puts(gen_init, " /* Define indexes. */\n");
}

void rg_wrindex(const rg_index& x) {
    const char* p = rg_rec.prefix;
    gen_printf(gen_init, " ddf_setidx(&%s_i_%s,%s,\n  %s,%s,%s);\n", p, x.name, x.file, x.desc,
               x.bfac, x.mksz);
    gen_decl(gen_fmt("ddf_idx %s_i_%s;", p, x.name));
}

void rg_wrkeysline() {
    gen_puts(gen_alloc, "\n");
    gen_puts(gen_ext, "\n");
}

void rg_wrkeys() {
    const char* p = rg_rec.prefix;
    gen_puts(gen_hdr, "/* Key generation functions. */\n\n");
    gen_puts(gen_alloc, "/* Keys. */\n\n");
    gen_puts(gen_ext, "/* Keys. */\n\n");
    gen_puts(gen_init, " /* Define keys. */\n");
    for (const auto& k : rg_keys) {
        const char* n = k->name;
        gen_decl(gen_fmt("ddf_key %s_k_%s;", p, n));
        gen_decl(gen_fmt("pl_uc %s_ko_%s[%s];", p, n, k->bufsiz));
        gen_decl(gen_fmt("pl_uc %s_kn_%s[%s];", p, n, k->bufsiz), true);
        const std::string fnc = rg_keyfnc(*k);
        gen_printf(gen_hdr, "int %s(ddf_rep rep,pl_str buf);\n", fnc.c_str());
        gen_printf(gen_init, " ddf_setkey(&%s_k_%s,(pl_fnc)%s,&%s_i_%s,\n", p, n, fnc.c_str(), p,
                   k->index->name);
        gen_printf(gen_init, "  %s_ko_%s,%s_kn_%s,sizeof(%s_kn_%s));\n", p, n, p, n, p, n);
    }
    gen_puts(gen_init, " /* Check everything went okay. */\n");
    gen_puts(gen_init, " return ddf_setup_res();\n}\n\n");
    gen_puts(gen_init, "/* Key building functions. */\n\n");
    for (const auto& k : rg_keys) {
        if (k->fields.empty()) continue;
        gen_printf(gen_init, "int %s_kf_%s(ddf_rep rep,pl_str buf)\n", p, k->name);
        gen_printf(gen_init, "{\n return ddf_keystr(rep,buf,%s,%s,", k->prefix, k->min);
        for (const rg_keyfld& kf : k->fields) gen_printf(gen_init, "%s_fn.%s,", p, kf.field->name);
        gen_puts(gen_init, "NULL);\n}\n\n");
    }
}

void rg_copycode() {
    gen_puts(gen_init, "/* Inline code. */\n");
    while (gen_getline() == 0) gen_printf(gen_init, "%s\n", gen_line);
}
