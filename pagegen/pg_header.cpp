// pagegen: the tool profile, the driver, and the header section with the
// backdrop command.

#include "gen.h"
#include "pg.h"
#include "pg_preview.h"
#include "runtime.h"
#include "win.h"

// Holds the page record that the sections share, and drives a run over it. pg_main passes the
// arguments through pg_options, then hands them to the preview or to gen_main, which gets pg_run
// as its callback. pg_read empties the page and reads the sections in a fixed order, since each
// builds on the one before: the marker characters and box edges set here steer pg_image. pg_run
// adds the output steps and the layout check.
pg_page pg;

namespace {

// A new session starts without the last page; pg_run starts each
// conversion the same way.
void pg_reset() { pg = pg_page{}; }
const state_resetter pg_resetter{pg_reset};

}  // namespace

const gen_profile& pg_profile() {
    static const gen_profile profile = {
        .banner = "PAGEGEN V1.1(111) - PDF Input file conversion",
        .usage = "Usage: pagegen <basename>",
        .inext = ".p",
        .outext = {".ph", ".pa", ".px", ".pi"},
        .rawmode = true,
        .getstr = true,
    };
    return profile;
}

int pg_main(int argc, char** argv) {
    // The standard classes answer the image section's question about the
    // border width of a boxed window.
    win_stdinit();
    std::vector<char*> args = pg_options(argc, argv);
    const int n = static_cast<int>(args.size()) - 1;
    if (pg_previewing()) return pg_preview(n, args.data());
    return gen_main(pg_profile(), n, args.data(), pg_run);
}

void pg_read() {
    // pg_defaults renews only the header settings. Without this reset the markers of an earlier
    // page would remain, and pg_image would stop with "Marker already defined".
    pg_reset();
    pg_header();
    pg_image();
    pg_items();
    pg_link();
}

void pg_run() {
    pg_read();
    pg_write_ph();
    pg_write_pa_px();
    pg_write_pi();
    pg_copycode();
    // Comes last because reading the records closes gen_input and opens other files through it.
    pg_layout_check();
}

namespace {

void pg_defaults() {
    pg_settings& h = pg.hdr;
    h = pg_settings{};
    str_cpy(h.prefix, "mas");
    str_cpy(h.prep, "pl_null");
    str_cpy(h.bfrinp, "pl_null");
    str_cpy(h.aftinp, "pl_null");
    str_cpy(h.eabt, "apl_pdferr");
    str_cpy(h.hlp, "\"scrhlp\"");
    h.entrychr = '@';
    h.displaychr = '^';
    h.markchr = '&';
    h.fillchr = '_';
    h.clrfnc = "pl_zapwin";
}

// The first character of a short value.
char pg_charval() {
    char value[pg_namesize];
    gen_getval(value, sizeof value);
    // The rest of the value is dropped: xy counts as x.
    return value[0];
}

// A box edge (0 top, 1 bottom, 2 left, 3 right), whose line the layout keeps.
std::int16_t pg_numval(int edge) {
    char value[pg_namesize];
    gen_getval(value, sizeof value);
    // Called once the value is read, because the layout notes the line that gen_firstline holds at
    // that moment.
    pg_layout_edge(edge);
    return gen_getnum(value);
}

}  // namespace

void pg_header() {
    pg_defaults();
    pg_settings& h = pg.hdr;
    const gen_option texts[] = {
        {"prep=", h.prep, &h.prepline},       {"bfrinp=", h.bfrinp, &h.bfrinpline},
        {"aftinp=", h.aftinp, &h.aftinpline}, {"eabt=", h.eabt, &h.eabtline},
        {"hlp=", h.hlp, &h.hlpline},
    };
    char word[pg_namesize];
    while (gen_nextcmd(word, sizeof word, "image", "? Unexpected EOF before 'image' section")) {
        if (str_eq(word, "prefix=")) {
            gen_getval(h.prefix, sizeof h.prefix);
        } else if (gen_textopt(word, texts)) {
        } else if (str_eq(word, "entrychr=")) {
            // pg_image tests the entry character first, then display, then misc, so a character
            // given to two kinds marks the earlier one.
            h.entrychr = pg_charval();
        } else if (str_eq(word, "displaychr=")) {
            h.displaychr = pg_charval();
        } else if (str_eq(word, "markchr=")) {
            h.markchr = pg_charval();
        } else if (str_eq(word, "fillchr=")) {
            h.fillchr = pg_charval();
        } else if (str_eq(word, "top=")) {
            // An edge of 0 counts as not given, and pg_image takes it from the picture: with the
            // first text in row 5, top becomes 4.
            h.top = pg_numval(0);
        } else if (str_eq(word, "bottom=")) {
            h.bottom = pg_numval(1);
        } else if (str_eq(word, "left=")) {
            h.left = pg_numval(2);
        } else if (str_eq(word, "right=")) {
            h.right = pg_numval(3);
        } else if (str_eq(word, "bckdrp")) {
            pg_backdrop();
        } else if (str_eq(word, "lastenterexit")) {
            h.lastenterexit = true;
        } else {
            gen_worderror("? Unrecognized command",
                          "the header commands are prefix=, prep=, bfrinp=, aftinp=, eabt=, hlp=, entrychr=, "
                          "displaychr=, markchr=, fillchr=, top=, bottom=, left=, right=, bckdrp, "
                          "lastenterexit and image");
        }
    }
}

void pg_backdrop() {
    pg_settings& h = pg.hdr;
    h.bckdrp = true;
    // The backdrop function is named after the prefix in force now, unless a
    // preparation function has been named already.
    if (str_eq(h.prep, "pl_null")) {
        // With the default prefix the name is mas_prep. A prefix= after bckdrp no longer changes
        // it, but a later prep= still replaces it. An explicit prep=pl_null before bckdrp looks
        // the same as none and is overwritten here.
        const std::string name = std::string(h.prefix) + "_prep";
        str_cpy(h.prep, name.c_str());  // 31 + 5 characters always fit
    }
    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word)) {
        char* value = nullptr;
        if (str_eq(word, "title=")) {
            gen_getstr(&value);
            h.title = value;
            // Noted right after the value is read, before the next word can move gen_valueline on.
            h.titleline = gen_valueline;
        } else if (str_eq(word, "clrfnc=")) {
            gen_getstr(&value);
            h.clrfnc = value;
            h.clrfncline = gen_valueline;
        } else if (str_eq(word, "noclear")) {
            h.noclear = true;
        } else if (str_eq(word, "nomode")) {
            h.nomode = true;
        } else {
            gen_worderror("? Unrecognized option to 'bckdrp' command",
                          "bckdrp takes title=, clrfnc=, noclear and nomode");
        }
    }
}
