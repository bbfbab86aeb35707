.ORG E100
start:  LIP     04              ; X := E120, the byte before the glyphs
        LIA     20
        EXAM
        LIP     05
        LIA     E1
        EXAM
        LIP     06              ; Y := 2FFF, the byte before display RAM
        LIA     FF
        EXAM
        LIP     07
        LIA     2F
        EXAM
        LII     0A              ; ten columns: two characters
loop:   IXL                     ; A := (X + 1)
        IYS                     ; (Y + 1) := A
        DECI
        JRNZM   loop
        LIP     5F              ; OC, the port C register
        ORIM    01              ; bit 0: the display on
        OUTC
        RTN
glyphs: .DB8    7F 08 08 08 7F 00 41 7F ; H, then I
        .DB2    41 00
