/* The names of the library's data run time that recgen's generated code
   uses, declared just far enough for the compiler to check the generated
   sources: a wrong argument count, a stray comma or an undeclared name
   fails the check. */
#include <stddef.h>

typedef unsigned char pl_uc;
typedef short pl_ss;
typedef long pl_sl;
typedef unsigned short pl_us;
typedef void *pl_ptr;
typedef char *pl_str;
typedef int (*pl_fnc)();

typedef struct dt4_dat { short year; char month; char day; } dt4_dat;

typedef int ddf_rep;
typedef struct ddf_fld { int type; void *data; } ddf_fld;
typedef struct ddf_idx { int handle; } ddf_idx;
typedef struct ddf_key { int length; } ddf_key;
typedef struct ddf_mfs { int demmax; } ddf_mfs;
typedef struct ddf_rec { pl_fnc xpfnc; ddf_mfs mfs; } ddf_rec;

#define ddf_kb_siz 64

void dfm_lnk_st(void);
void dfm_lnk_rs(void);
void dfm_lnk_ch(void);
void dfm_lnk_sh(void);
void dfm_lnk_ln(void);
void dfm_lnk_fl(void);
void dfm_lnk_db(void);
void dfm_lnk_dt(void);
void dfm_lnk_tm(void);

void ddf_setmas(ddf_rec *rec, ddf_fld *fields, int count, ddf_fld **names,
                const char *file, const char *desc, pl_ptr buf, size_t size,
                pl_fnc eabt, const char *hlp, const char *rnam);
void ddf_setfld_st(pl_uc *text, int length);
void ddf_setfld_rs(pl_uc *text, int length);
void ddf_setfld_ch(pl_uc *c);
void ddf_setfld_sh(pl_ss *n, int width);
void ddf_setfld_ln(pl_sl *n, int width);
void ddf_setfld_fl(float *n, int decimals);
void ddf_setfld_db(double *n, int decimals);
void ddf_setfld_dt(dt4_dat *date);
void ddf_setfld_tm(pl_us *time);
void ddf_setidx(ddf_idx *index, const char *file, const char *desc, int bfac, int mksz);
void ddf_setkey(ddf_key *key, pl_fnc build, ddf_idx *index, pl_uc *oldkey, pl_uc *newkey,
                size_t size);
int ddf_keystr(ddf_rep rep, pl_str buf, const char *prefix, int min, ...);
int ddf_setup_res(void);

int apl_ddferr();

/* Error handler that a test definition names with eabt= before its inline
   code could declare it. */
int app_ddferr();
