/* The names of the library's page run time that pagegen's generated code
   uses, declared just far enough for the compiler to check the generated
   sources: a wrong argument count, a stray comma or an undeclared name
   fails the check. The data run time's stand-in comes first, since a page's
   items name the fields of a record. */
#include "ddf_stub.h"

typedef struct win_cls win_cls;

typedef struct pdf_mas { int flg; } pdf_mas;
typedef struct pdf_itm { int row; } pdf_itm;
typedef struct pdf_txt { const char *text; } pdf_txt;
typedef struct pdf_opt { int type; } pdf_opt;
typedef struct pdf_ser { pl_fnc fnc; } pdf_ser;
typedef struct pdf_tbi { const char *hdr; } pdf_tbi;
typedef pdf_mas *pdf_map;

#define pdf_flg_ele 1

enum {
  pdf_opt_bfr, pdf_opt_aft, pdf_opt_inp, pdf_opt_dsp, pdf_opt_clr, pdf_opt_ini,
  pdf_opt_ins, pdf_opt_alw, pdf_opt_num, pdf_opt_tbl, pdf_opt_dt4, pdf_opt_ald,
  pdf_opt_alr, pdf_opt_alo, pdf_opt_sub
};
enum { dt4_cod_yr2, dt4_cod_yr4 };

void pdf_icpuse(void);
void pdf_set_p(pdf_mas *mas, pdf_txt *texts, pdf_ser *keys, int nkeys, int top, int bottom,
               int left, int right, pl_fnc prep, pl_fnc eabt, const char *hlp, pl_fnc bfrinp,
               pl_fnc aftinp);
void pdf_set_t(int row, int col, const char *text);
extern pdf_txt **pdf_set_tnxt;
void pdf_set_e(pdf_itm **names, pdf_itm *items, int count);
void pdf_set_d(pdf_itm **names, pdf_itm *items, int count);
void pdf_set_i(int row, int col, int cust, int mode, ddf_fld *fld, const char *hlp);
void pdf_addopt_fnc(pdf_itm *item, pdf_opt *slot, int type, pl_fnc fnc);
void pdf_addopt_str(pdf_itm *item, pdf_opt *slot, int type, const char *text);
void pdf_addopt_itm(pdf_itm *item, pdf_opt *slot, int type, pdf_itm *other);
void pdf_addopt_num(pdf_itm *item, pdf_opt *slot, int width, int places, int flags);
void pdf_addopt_cod(pdf_itm *item, pdf_opt *slot, int type, int year);
void pdf_addopt_map(pdf_itm *item, pdf_opt *slot, int type, pdf_mas *sub);
void pdf_set_s(pl_fnc fnc, const void *key);
void pdf_keygen(pdf_map map, int mmask, int lmask, ...);
void pdf_tblsti(pdf_tbi *slot, const void *dst, const void *src, const char *hdr, int ind,
                int wid, int flags);
void pdf_tblgen(pdf_map map, const char *title, win_cls *bt, const void *key, const void *nam,
                const void *nitm, int ksam, int flags, int ndsp, int count, pdf_tbi *items);
int pdf_setup_res(void);
void pdf_entbox(pdf_map map);
void pdf_bckttl(pdf_map map, const char *title);

int pl_null();
int apl_pdferr();
void pl_zapwin(void);

win_cls *win_tbl(void);
win_cls *win_std3(void);

/* Names that test definitions use where no generated prototype declares
   them: a field and a text to point items at, the clear function of a
   backdrop, the hooks of a table. */
extern ddf_fld *app_field;
extern const char app_texts[];
void app_clear(void);
void app_tblbefore(pdf_map map);
void app_tblafter(pdf_map map);
