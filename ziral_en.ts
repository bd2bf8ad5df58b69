<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="es">
<context>
    <name>EnlaceModbus</name>
    <message>
        <location filename="modbus/enlace_modbus.cpp" line="+18"/>
        <source>Servidor Modbus TCP en %1: entradas escribibles en modo MANUAL con la simulación en marcha</source>
        <translation>Modbus TCP server on %1: inputs writable in MANUAL mode with the simulation running</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Servidor Modbus TCP en %1: solo lectura</source>
        <translation>Modbus TCP server on %1: read only</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Modbus: escrituras descartadas (%1): la simulación está parada o el selector en AUTO</source>
        <translation>Modbus: writes discarded (%1): the simulation is stopped or the selector is in AUTO</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="mainwindow.ui" line="+14"/>
        <source>Control</source>
        <translation>Control</translation>
    </message>
    <message>
        <location line="+18"/>
        <location filename="mainwindow.cpp" line="+562"/>
        <location line="+114"/>
        <source>MARCHA</source>
        <translation>RUN</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="mainwindow.cpp" line="-102"/>
        <location line="+107"/>
        <source>PARO</source>
        <translation>HALT</translation>
    </message>
    <message>
        <location line="+39"/>
        <location line="+2"/>
        <source>Supervisión</source>
        <translation>Supervision</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vista lateral animada de la máquina: azulejo, empujadores, apiladores, pilas, finales de carrera y motores</source>
        <translation>Animated side view of the machine: tile, pushers, stackers, piles, limit switches and motors</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>MAQUINA CLASIFICADO Y APILADO AZULEJOS (RIDAV VA05)</source>
        <translation>TILE SORTING AND STACKING MACHINE (RIDAV VA05)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>apilador 1</source>
        <translation>stacker 1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>azulejos</source>
        <translation>tiles</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>apilador 2</source>
        <translation>stacker 2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>PRIMERA</source>
        <translation>FIRST</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>apilador 3</source>
        <translation>stacker 3</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>apilador 4</source>
        <translation>stacker 4</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>SEGUNDA</source>
        <translation>SECOND</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>apilador 5</source>
        <translation>stacker 5</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>apilador 6</source>
        <translation>stacker 6</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>TERCERA</source>
        <translation>THIRD</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>DESCARTE</source>
        <translation>DISCARD</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>TOTAL</source>
        <translation>TOTAL</translation>
    </message>
    <message>
        <location line="+77"/>
        <location line="+2"/>
        <source>Mensajes</source>
        <translation>Messages</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Registro de los sucesos del proceso, el último abajo</source>
        <translation>Log of the process events, the latest at the bottom</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>toolBar</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>iconConfig</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Configuración</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>IconTarjetaAdquisionDatos</source>
        <translation>Data acquisition card</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tarjeta adquisición de datos</source>
        <translation>Data acquisition card</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>iconSalir</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Salir</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>iconInfo</source>
        <translation>About</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>acerca de ziral 2.0</source>
        <translation>about ziral 2.0</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>iconStart</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>iconStop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>iconLED</source>
        <translation>Status lamp</translation>
    </message>
    <message>
        <location filename="mainwindow.cpp" line="-597"/>
        <source>ziral 2.0</source>
        <translation>ziral 2.0</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Inicio aplicación ziral 2.0</source>
        <translation>ziral 2.0 application started</translation>
    </message>
    <message>
        <location line="+61"/>
        <location line="+236"/>
        <source>Calidad azulejo: ...</source>
        <translation>Tile quality: ...</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>Calidad azulejo: DESCARTE</source>
        <translation>Tile quality: DISCARD</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calidad azulejo: PRIMERA</source>
        <translation>Tile quality: FIRST</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calidad azulejo: SEGUNDA</source>
        <translation>Tile quality: SECOND</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calidad azulejo: TERCERA</source>
        <translation>Tile quality: THIRD</translation>
    </message>
    <message>
        <location line="+155"/>
        <source>START! simulación proceso...</source>
        <translation>START! process simulation...</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>simulación proceso... STOP!</source>
        <translation>process simulation... STOP!</translation>
    </message>
    <message>
        <location line="+138"/>
        <source>¡Proceso en MARCHA!</source>
        <translation>Process RUNNING!</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>¡Proceso PARADO!</source>
        <translation>Process HALTED!</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Modo funcionamiento proceso: MANUAL</source>
        <translation>Process operating mode: MANUAL</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Modo funcionamiento proceso: AUTO</source>
        <translation>Process operating mode: AUTO</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Acerca de ziral 2.0</source>
        <translation>About ziral 2.0</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;b&gt;ziral 2.0&lt;/b&gt; aplicación para el control y supervisión de una máquina de apilado y clasificado de una línea de producción industrial del sector cerámico.</source>
        <translation>&lt;b&gt;ziral 2.0&lt;/b&gt; application for the control and supervision of a stacking and sorting machine of an industrial production line in the ceramic sector.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Cierra las ventanas y termina el programa</source>
        <translation>Closes the windows and ends the program</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Muestra la configuración</source>
        <translation>Shows the settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Arranca la simulación del proceso</source>
        <translation>Starts the process simulation</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Detiene la simulación del proceso</source>
        <translation>Stops the process simulation</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Abre la tarjeta de adquisición de datos; en modo MANU solamente</source>
        <translation>Opens the data acquisition card; in MANU mode only</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Muestra el nombre y el propósito del programa</source>
        <translation>Shows the name and purpose of the program</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>MARCHA, %1</source>
        <translation>RUN, %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pulsador de marcha: pone la línea en marcha con PARO suelto; otra pulsación lo suelta</source>
        <translation>Run button: starts the line when HALT is released; another press releases it</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>PARO, %1</source>
        <translation>HALT, %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pulsador de paro: para la línea; otra pulsación lo suelta</source>
        <translation>Halt button: halts the line; another press releases it</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Selector AUTO/MANU</source>
        <translation>AUTO/MANU selector</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selector AUTO/MANU, %1</source>
        <translation>AUTO/MANU selector, %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modo de funcionamiento: en MANU se abre la tarjeta de adquisición de datos</source>
        <translation>Operating mode: in MANU the data acquisition card opens</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1. Atajo: %2</source>
        <translation>%1. Shortcut: %2</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Muestra la última orden del operador: verde MARCHA, rojo PARO</source>
        <translation>Shows the operator&apos;s last command: green RUN, red HALT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>apagado</source>
        <translation>off</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Piloto de MARCHA y PARO, %1</source>
        <translation>RUN and HALT lamp, %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TarjetaDatos</name>
    <message>
        <location filename="simTDdialog.cpp" line="+79"/>
        <source>sensor de calidad</source>
        <translation>quality sensor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>final de carrera</source>
        <translation>limit switch</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>azulejo en el punto de inspección</source>
        <translation>tile at the inspection point</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>azulejo ante el empujador de descarte</source>
        <translation>tile in front of the discard pusher</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>pila al final de la cinta de salida</source>
        <translation>pile at the end of the outfeed conveyor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>apilador %1 arriba</source>
        <translation>stacker %1 up</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>apilador %1 abajo</source>
        <translation>stacker %1 down</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>azulejo ante el apilador %1</source>
        <translation>tile in front of stacker %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1, sin conectar</source>
        <translation>%1, not wired</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Línea %1 de la tarjeta, sin señal en esta máquina</source>
        <translation>Card line %1, no signal on this machine</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Línea %1 de la tarjeta: %2. La tecla Espacio la conmuta</source>
        <translation>Card line %1: %2. The Space key toggles it</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Tarjeta de Adquisición de Datos</source>
        <translation>Data Acquisition Card</translation>
    </message>
</context>
<context>
    <name>configDialog</name>
    <message>
        <location filename="configdialog.ui" line="+6"/>
        <source>Configuración</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+2"/>
        <source>Tarjeta de Adquisición de Datos</source>
        <translation>Data Acquisition Card</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modelo de la tarjeta de adquisición de datos</source>
        <translation>Model of the data acquisition card</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cierra la configuración</source>
        <translation>Closes the settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Opciones</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Simula la tarjeta de adquisición de datos con su panel</source>
        <translation>Simulates the data acquisition card with its panel</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Simulador Tarjeta Adquisición de Datos</source>
        <translation>Data acquisition card simulator</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Muestra las etiquetas de la máquina en la vista de supervisión</source>
        <translation>Shows the machine labels in the supervision view</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ver etiquetas máquina</source>
        <translation>Show machine labels</translation>
    </message>
</context>
</TS>
