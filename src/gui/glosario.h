#ifndef GLOSARIO_H
#define GLOSARIO_H

// One word for one thing in each language: the terms the operator reads on
// the panel, in the log, the status bar, the alarms and the production
// window, written once here with their Spanish and English forms (the
// README's glossary is this table). The windows' texts use these words; the
// journal keeps its neutral codes ("marcha", "accepted", "operator_panel"),
// and glosario_evento turns them into the installed language's words.

#include <QString>

struct informe_evento;

enum glosario_termino {
    GLOSARIO_MARCHA,
    GLOSARIO_PARO,
    GLOSARIO_AUTO,
    GLOSARIO_MANUAL,
    GLOSARIO_MANU,
    GLOSARIO_PRIMERA,
    GLOSARIO_SEGUNDA,
    GLOSARIO_TERCERA,
    GLOSARIO_DESCARTE,
    GLOSARIO_AZULEJOS,
    GLOSARIO_APILADOR,
    GLOSARIO_PILA,
    GLOSARIO_TURNO,
    GLOSARIO_LINEA_EN_MARCHA,
    GLOSARIO_LINEA_PARADA,
    GLOSARIO_ACTIVA_SIN_RECONOCER,
    GLOSARIO_ACTIVA_RECONOCIDA,
    GLOSARIO_VUELTA_SIN_RECONOCER,
    GLOSARIO_INHIBIDA,
    GLOSARIO_RECONOCER,
    GLOSARIO_INHIBIR,
    GLOSARIO_ALTA,
    GLOSARIO_MEDIA,
    GLOSARIO_BAJA,
    GLOSARIO_NUM_TERMINOS
};

struct glosario_entrada {
    const char* es;  // the program's own word, and the source of its translation
    const char* en;  // the English the translation gives it
};

// The table, by glosario_termino.
const glosario_entrada& glosario_entrada_de(glosario_termino termino);
// The term in the installed language.
QString glosario(glosario_termino termino);

// A journal event's column in the installed language: its kind, outcome and
// source by their codes, and its text with the commands' words ("press
// paro: PARO off") in the glossary's; English shows the journal's own words
// but for MARCHA and PARO, which are RUN and HALT. Columns as
// ProduccionEventos's: 1 kind, 2 outcome, 3 source, 4 text.
QString glosario_evento(const informe_evento& evento, int columna);

#endif
