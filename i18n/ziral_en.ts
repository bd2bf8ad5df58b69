<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="es">
<context>
    <name>AlarmasVentana</name>
    <message>
        <location filename="../src/gui/alarmas_ventana.cpp" line="+305"/>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <location line="-221"/>
        <source>,</source>
        <comment>decimal separator</comment>
        <translation>.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>%1 (ahora %2)</source>
        <translation>%1 (now %2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (ahora %2 s desde que se entró en E%3)</source>
        <translation>%1 (now %2 s since E%3 was entered)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 (hubo una parada en la última evaluación)</source>
        <translation>%1 (a stop fired in the last evaluation)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 en %2 más de %3 s</source>
        <translation>%1 in %2 for longer than %3 s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 lleva %2 s en %3</source>
        <translation>%1 has been in %3 for %2 s</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 y %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 o %2</source>
        <translation>%1 or %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1, esperando %2</source>
        <translation>%1, waiting for %2</translation>
    </message>
    <message>
        <location line="+148"/>
        <source>%1 de los últimos %2 azulejos descartados (%3 %), el límite es %4 % de %5</source>
        <translation>%1 of the last %2 tiles discarded (%3 %), the limit is %4 % of %5</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>no se puede leer el puerto 0 de la tarjeta DAQ</source>
        <translation>the DAQ card&apos;s port 0 cannot be read</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no se puede escribir el diario</source>
        <translation>the journal cannot be written</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ningún controlador ha escrito los actuadores en %1 ms: todos los actuadores parados (último cliente %2)</source>
        <translation>no controller has written the actuators for %1 ms: every actuator off (last client %2)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>la E/S remota en %1 no responde: salidas paradas</source>
        <translation>the remote I/O at %1 does not answer: outputs held off</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>la E/S remota en %1 responde en %2 ms, más lento que el ciclo</source>
        <translation>the remote I/O at %1 answers in %2 ms, slower than the scan</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>No hay ninguna alarma elegida</source>
        <translation>No alarm is chosen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 es de prioridad alta: se reconoce antes de inhibirla</source>
        <translation>%1 is of high priority: acknowledge it before shelving it</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 ya está inhibida</source>
        <translation>%1 is already shelved</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>%1: %2: %3</source>
        <translation>%1: %2: %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>«%1» no es true ni false</source>
        <translation>“%1” is neither true nor false</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>no hay ninguna alarma con ese nombre</source>
        <translation>there is no alarm of that name</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>clave desconocida</source>
        <translation>unknown key</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>esta alarma no tiene ese límite</source>
        <translation>this alarm has no such limit</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>«%1» no es un número válido</source>
        <translation>“%1” is not a valid number</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>el valor %1 no se admite</source>
        <translation>the value %1 is not accepted</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>los retardos %1 y %2 escaneos no se admiten</source>
        <translation>delays of %1 and %2 scans are not accepted</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Abre la lista de alarmas (%1)</source>
        <translation>Opens the alarm list (%1)</translation>
    </message>
    <message>
        <location line="+120"/>
        <source>Sin alarmas en pie</source>
        <translation>No standing alarms</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1, %2, desde %3 (%4) · %5: %6</source>
        <translation>%1, %2, since %3 (%4) · %5: %6</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>+%1 más</source>
        <translation>+%1 more</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Otras alarmas en pie: %1 (F12 las lista)</source>
        <translation>Other standing alarms: %1 (F12 lists them)</translation>
    </message>
    <message>
        <location line="+319"/>
        <source>inhibida hasta las %1</source>
        <translation>shelved until %1</translation>
    </message>
    <message>
        <location line="-325"/>
        <source>Alarmas: %1</source>
        <translation>Alarms: %1</translation>
    </message>
</context>
<context>
    <name>BarraEstado</name>
    <message>
        <location filename="../src/gui/barra_estado.cpp" line="+26"/>
        <source>Simulación iniciada</source>
        <translation>Simulation started</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Simulación detenida</source>
        <translation>Simulation stopped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modo MANU</source>
        <translation>MANU mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modo AUTO</source>
        <translation>AUTO mode</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PARO pulsado</source>
        <translation>HALT engaged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PARO suelto</source>
        <translation>HALT released</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Control externo (Modbus): vigilancia disparada, actuadores parados</source>
        <translation>External control (Modbus): watchdog tripped, actuators off</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control externo (Modbus)</source>
        <translation>External control (Modbus)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Control: diagramas</source>
        <translation>Control: charts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control: diagramas, E/S remota en %1 sin enlace</source>
        <translation>Control: charts, remote I/O at %1 without link</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control: diagramas, E/S remota en %1</source>
        <translation>Control: charts, remote I/O at %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Máquina parada</source>
        <translation>Machine stopped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Máquina en reposo</source>
        <translation>Machine idle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Máquina produciendo</source>
        <translation>Machine producing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Máquina retenida por PARO</source>
        <translation>Machine held by HALT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Máquina suspendida: sin azulejos</source>
        <translation>Machine suspended: no tiles</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Máquina parada por fallo: %1</source>
        <translation>Machine stopped by a fault: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Máquina suspendida: bloqueada</source>
        <translation>Machine suspended: blocked</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Entradas a mano</source>
        <translation>Inputs by hand</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entradas de la planta, forzadas: %1</source>
        <translation>Inputs from the plant, forced: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Entradas de la planta</source>
        <translation>Inputs from the plant</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Línea en marcha</source>
        <translation>Line running</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Línea parada</source>
        <translation>Line stopped</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Velocidad %1×, en pausa</source>
        <translation>Speed %1×, paused</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Velocidad %1×</source>
        <translation>Speed %1×</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reproduciendo</source>
        <translation>Replaying</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Grabando</source>
        <translation>Recording</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modbus %1, clientes: %2</source>
        <translation>Modbus %1, clients: %2</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Un desborde es un escaneo que empieza %1 ms o más tarde de su plazo.</source>
        <translation>An overrun is a scan that starts %1 ms or more after its deadline.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Un escaneo cada %1 ms, sin desbordes.</source>
        <translation>A scan every %1 ms, no overruns.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Un escaneo cada %1 ms; desbordes: %2, el peor %3 ms tarde; plazos saltados: %4.</source>
        <translation>A scan every %1 ms; overruns: %2, the worst %3 ms late; deadlines skipped: %4.</translation>
    </message>
</context>
<context>
    <name>ControlTiempo</name>
    <message>
        <location filename="../src/gui/controltiempo.cpp" line="+135"/>
        <source>Tiempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Grafcet</source>
        <translation>Grafcet</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Diagramas Grafcet en vivo y cronograma</source>
        <translation>Live Grafcet charts and chronogram</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Detiene los escaneos: diagramas y vista quedan congelados</source>
        <translation>Stops the scans: charts and view stay frozen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Un escaneo</source>
        <translation>One scan</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ejecuta exactamente un escaneo y queda en pausa</source>
        <translation>Runs exactly one scan and stays paused</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Un escaneo cada %1 ms</source>
        <translation>One scan every %1 ms</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+359"/>
        <source>Grabar</source>
        <translation>Record</translation>
    </message>
    <message>
        <location line="-356"/>
        <source>Graba la sesión como escenario desde un arranque en frío; al parar, se guarda en un fichero</source>
        <translation>Records the session as a scenario from a cold start; when stopped, it is saved to a file</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+661"/>
        <source>Reproducir</source>
        <translation>Replay</translation>
    </message>
    <message>
        <location line="-658"/>
        <source>Reproduce un fichero de escenario y comprueba sus expectativas</source>
        <translation>Replays a scenario file and checks its expectations</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+743"/>
        <source>Exportar traza</source>
        <translation>Export trace</translation>
    </message>
    <message>
        <location line="-741"/>
        <source>Escribe la traza de la sesión en VCD (GTKWave)</source>
        <translation>Writes the session&apos;s trace as VCD (GTKWave)</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Reloj de las etapas temporizadas: virtual (un segundo cada diez escaneos)</source>
        <translation>Clock of the timed stages: virtual (one second every ten scans)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reloj de las etapas temporizadas: tiempo real</source>
        <translation>Clock of the timed stages: real time</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Escaneo en pausa tras el escaneo %1</source>
        <translation>Scanning paused after scan %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Escaneo en marcha a %1</source>
        <translation>Scanning running at %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Un escaneo: escaneo %1</source>
        <translation>One scan: scan %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Velocidad de escaneo: %1 (un escaneo cada %2 ms)</source>
        <translation>Scan speed: %1 (one scan every %2 ms)</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>Traza de la sesión: alcanzado el límite de %1 muestras; se descartan las más antiguas</source>
        <translation>Session trace: the limit of %1 samples reached; the oldest are dropped</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>%1: no se puede escribir la grabación en curso (%2); queda solo en memoria hasta que se guarde</source>
        <translation>%1: cannot write the recording in progress (%2); it is kept only in memory until it is saved</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>No se puede grabar durante una reproducción</source>
        <translation>Cannot record during a replay</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Grabación: arranque en frío (almacén, etapas, contadores y reloj virtual a cero); la sesión se graba desde el escaneo 0</source>
        <translation>Recording: cold start (store, stages, counters and virtual clock at zero); the session is recorded from scan 0</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Grabación vacía: no se ha ejecutado ningún escaneo</source>
        <translation>Empty recording: no scan has run</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+93"/>
        <source>Grabación sin guardar: sigue en curso; Grabar otra vez la guarda</source>
        <translation>Recording not saved: it goes on; Record again saves it</translation>
    </message>
    <message>
        <location line="-88"/>
        <location line="+231"/>
        <source>%1: no se puede escribir la grabación</source>
        <translation>%1: the recording cannot be written</translation>
    </message>
    <message>
        <location line="-230"/>
        <source>El fichero queda como estaba y la grabación sigue en curso; Grabar otra vez la guarda</source>
        <translation>The file is left as it was and the recording goes on; Record again saves it</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Grabación guardada en %1: escaneos 0 a %2, %3 sentencias</source>
        <translation>Recording saved to %1: scans 0 to %2, %3 statements</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 mandos posteriores al último escaneo no se graban</source>
        <translation>%1 commands after the last scan are not recorded</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>La línea está en marcha: grabar la para y hace un arranque en frío (almacén, etapas, contadores y vista a cero, selector en AUTO).</source>
        <translation>The line is running: recording stops it and makes a cold start (store, stages, counters and view back to zero, selector on AUTO).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parar y grabar</source>
        <translation>Stop and record</translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+25"/>
        <source>Guardar grabación</source>
        <translation>Save recording</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+297"/>
        <source>Escenarios (*.esc);;Todos (*)</source>
        <translation>Scenarios (*.esc);;All (*)</translation>
    </message>
    <message>
        <location line="-272"/>
        <source>No se puede escribir la grabación en %1; el fichero queda como estaba. ¿Probar otra vez con otro nombre o en otra carpeta?</source>
        <translation>Cannot write the recording to %1; the file is left as it was. Try again with another name or in another folder?</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Salir</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hay una grabación en curso. ¿Guardarla antes de salir?</source>
        <translation>A recording is in progress. Save it before quitting?</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Grabación descartada al salir</source>
        <translation>Recording discarded on quitting</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>La grabación sin guardar que había se conserva en %1</source>
        <translation>The unsaved recording that was there is kept in %1</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Grabación sin guardar</source>
        <translation>Unsaved recording</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hay una grabación que no se guardó: escaneos 0 a %1, escrita por última vez el %2.
¿Guardarla ahora, conservarla para más tarde o descartarla?</source>
        <translation>There is a recording that was never saved: scans 0 to %1, last written on %2.
Save it now, keep it for later, or discard it?</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Guardar…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Más tarde</source>
        <translation>Later</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Descartar</source>
        <translation>Discard</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Grabación sin guardar descartada: %1</source>
        <translation>Unsaved recording discarded: %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Grabación sin guardar conservada en %1; se ofrecerá otra vez al arrancar</source>
        <translation>Unsaved recording kept in %1; it will be offered again at the next start</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Grabación recuperada guardada en %1: escaneos 0 a %2</source>
        <translation>Recovered recording saved to %1: scans 0 to %2</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+33"/>
        <source>No se puede reproducir durante una grabación</source>
        <translation>Cannot replay during a recording</translation>
    </message>
    <message>
        <location line="-32"/>
        <location line="+33"/>
        <source>Ya hay una reproducción en curso</source>
        <translation>A replay is already running</translation>
    </message>
    <message>
        <location line="-13"/>
        <source>%1: no se puede abrir el escenario</source>
        <translation>%1: the scenario cannot be opened</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: el escenario ocupa %2 bytes, más de los %3 que se reproducen como máximo; no se ha cambiado nada</source>
        <translation>%1: the scenario takes %2 bytes, more than the %3 that can be replayed at most; nothing has been changed</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Escenario rechazado (errores: %1): no se ha cambiado nada</source>
        <translation>Scenario refused (errors: %1): nothing was changed</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Reproducción de %1: arranque en frío; escaneos 0 a %2 a %3</source>
        <translation>Replay of %1: cold start; scans 0 to %2 at %3</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>superadas %1, fallidas %2</source>
        <translation>%1 passed, %2 failed</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Reproducción terminada: %1</source>
        <translation>Replay finished: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reproducción parada %1: %2</source>
        <translation>Replay stopped %1: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>tras el escaneo %1</source>
        <translation>after scan %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>La línea está en marcha: reproducir la para y hace un arranque en frío (almacén, etapas, contadores y vista a cero, selector en AUTO).</source>
        <translation>The line is running: replaying stops it and makes a cold start (store, stages, counters and view back to zero, selector on AUTO).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parar y reproducir</source>
        <translation>Stop and replay</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reproducir escenario</source>
        <translation>Replay scenario</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Reproducción en curso: los mandos del operador no responden hasta que termine o se pare</source>
        <translation>Replay running: the operator&apos;s controls do not respond until it ends or is stopped</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No hay traza que exportar: no se ha ejecutado ningún escaneo</source>
        <translation>No trace to export: no scan has run</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1: no se puede escribir la traza</source>
        <translation>%1: the trace cannot be written</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Traza exportada a %1 (VCD): escaneos %2 a %3</source>
        <translation>Trace exported to %1 (VCD): scans %2 to %3</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Traza exportada a %1 (VCD): escaneos %2 a %3, los últimos que guarda la sesión (a lo sumo %4 cambios)</source>
        <translation>Trace exported to %1 (VCD): scans %2 to %3, the last the session keeps (at most %4 changes)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>VCD (*.vcd);;Todos (*)</source>
        <translation>VCD (*.vcd);;All (*)</translation>
    </message>
</context>
<context>
    <name>Cronograma</name>
    <message>
        <location filename="../src/gui/grafcet/cronograma.cpp" line="+460"/>
        <source>escaneo %1, %2 s</source>
        <translation>scan %1, %2 s</translation>
    </message>
</context>
<context>
    <name>DialogoAlarmas</name>
    <message>
        <location filename="../src/gui/alarmas_ventana.cpp" line="+163"/>
        <source>Alarmas</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Alarmas presentes</source>
        <translation>Present alarms</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <source>Alarma</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Prioridad</source>
        <translation>Priority</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Estado</source>
        <translation>State</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+2"/>
        <source>Texto</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Activada</source>
        <translation>Activated</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Último cambio</source>
        <translation>Last change</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+200"/>
        <source>Cambios de esta sesión</source>
        <translation>Changes in this session</translation>
    </message>
    <message>
        <location line="-199"/>
        <source>Hora</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Antes</source>
        <translation>Before</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ahora</source>
        <translation>After</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Operador</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Motivo</source>
        <translation>Reason</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Reconocer</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconoce la alarma elegida</source>
        <translation>Acknowledges the chosen alarm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconocer todas</source>
        <translation>Acknowledge all</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconoce todas las alarmas sin reconocer</source>
        <translation>Acknowledges every unacknowledged alarm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inhibir…</source>
        <translation>Shelve…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inhibe la alarma elegida: pregunta durante cuánto tiempo y por qué</source>
        <translation>Shelves the chosen alarm: asks for how long and why</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quitar inhibición</source>
        <translation>Unshelve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Devuelve la alarma elegida, inhibida, a su estado</source>
        <translation>Brings the chosen shelved alarm back to its state</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>La alarma elegida no está inhibida</source>
        <translation>The chosen alarm is not shelved</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Ver en el Grafcet</source>
        <translation>Show in chart</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abre la ventana Grafcet en la etapa de la alarma elegida</source>
        <translation>Opens the Grafcet window on the chosen alarm&apos;s stage</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+157"/>
        <source>Cambios de los últimos %1 días (diario)</source>
        <translation>Changes of the last %1 days (journal)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cambios de esta sesión (el diario no se puede leer: %1)</source>
        <translation>Changes in this session (the journal cannot be read: %1)</translation>
    </message>
</context>
<context>
    <name>DialogoInhibir</name>
    <message>
        <location line="+42"/>
        <source>Inhibir %1</source>
        <translation>Shelve %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mientras está inhibida, %1 no se muestra ni se cuenta; vuelve sola al acabar el plazo.</source>
        <translation>While shelved, %1 is neither shown nor counted; it comes back by itself when the time is up.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minutos de inhibición</source>
        <translation>Minutes shelved</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Durante:</source>
        <translation>&amp;For:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>hasta el &amp;fin del turno (a las %1)</source>
        <translation>until the end of the &amp;shift (at %1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Inhibir hasta el fin del turno</source>
        <translation>Shelve until the end of the shift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inhibe la alarma hasta que acabe el turno en curso, en lugar de durante los minutos indicados</source>
        <translation>Shelves the alarm until the shift now running ends, instead of for the minutes given</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>El turno en curso acaba a las %1</source>
        <translation>The shift now running ends at %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>p. ej. fc13 en reparación</source>
        <translation>e.g. fc13 being repaired</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Motivo de la inhibición</source>
        <translation>Reason for shelving</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Motivo:</source>
        <translation>&amp;Reason:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Inhibir</source>
        <translation>Shelve</translation>
    </message>
</context>
<context>
    <name>EjeCronograma</name>
    <message>
        <location filename="../src/gui/grafcet/cronograma.cpp" line="+129"/>
        <source>segundos</source>
        <translation>seconds</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>escaneos</source>
        <translation>scans</translation>
    </message>
</context>
<context>
    <name>EnlaceModbus</name>
    <message>
        <location filename="../src/gui/enlace_modbus.cpp" line="+39"/>
        <source>Servidor Modbus TCP en %1: un controlador externo escribe los actuadores (bobinas 100-114), vigilancia %2 ms</source>
        <translation>Modbus TCP server on %1: an external controller writes the actuators (coils 100-114), watchdog %2 ms</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Servidor Modbus TCP en %1: entradas escribibles en modo MANUAL con la simulación en marcha</source>
        <translation>Modbus TCP server on %1: inputs writable in MANUAL mode with the simulation running</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Servidor Modbus TCP en %1: solo lectura</source>
        <translation>Modbus TCP server on %1: read only</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Modbus: escrituras descartadas (%1): hay una reproducción en curso</source>
        <translation>Modbus: writes discarded (%1): a replay is in progress</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Modbus: escrituras descartadas (%1): la simulación está parada o el selector en AUTO</source>
        <translation>Modbus: writes discarded (%1): the simulation is stopped or the selector is in AUTO</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Modbus: escrituras descartadas (%1): la simulación se paró o el selector salió de MANUAL antes de aplicarlas</source>
        <translation>Modbus: writes discarded (%1): the simulation was stopped or the selector left MANUAL before they were applied</translation>
    </message>
</context>
<context>
    <name>EnlaceMqtt</name>
    <message>
        <location filename="../src/gui/enlace_mqtt.cpp" line="+45"/>
        <source>Nodo Sparkplug B hacia el broker MQTT %1: entradas escribibles en modo MANUAL con la simulación en marcha</source>
        <translation>Sparkplug B node to the MQTT broker %1: inputs writable in MANUAL mode with the simulation running</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nodo Sparkplug B hacia el broker MQTT %1: solo lectura</source>
        <translation>Sparkplug B node to the MQTT broker %1: read-only</translation>
    </message>
    <message>
        <location line="+24"/>
        <location line="+18"/>
        <source>MQTT: %1</source>
        <translation>MQTT: %1</translation>
    </message>
</context>
<context>
    <name>Glosario</name>
    <message>
        <location filename="../src/gui/glosario.cpp" line="+14"/>
        <location line="+38"/>
        <source>MARCHA</source>
        <translation>RUN</translation>
    </message>
    <message>
        <location line="-37"/>
        <location line="+38"/>
        <source>PARO</source>
        <translation>HALT</translation>
    </message>
    <message>
        <location line="-37"/>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MANUAL</source>
        <translation>MANUAL</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MANU</source>
        <translation>MANU</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+87"/>
        <source>PRIMERA</source>
        <translation>FIRST</translation>
    </message>
    <message>
        <location line="-86"/>
        <location line="+87"/>
        <source>SEGUNDA</source>
        <translation>SECOND</translation>
    </message>
    <message>
        <location line="-86"/>
        <location line="+87"/>
        <source>TERCERA</source>
        <translation>THIRD</translation>
    </message>
    <message>
        <location line="-86"/>
        <location line="+87"/>
        <source>DESCARTE</source>
        <translation>DISCARD</translation>
    </message>
    <message>
        <location line="-86"/>
        <source>Azulejos</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>apilador</source>
        <translation>stacker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pila</source>
        <translation>pile</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>turno</source>
        <translation>shift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea en marcha</source>
        <translation>Line running</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea parada</source>
        <translation>Line stopped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>activa sin reconocer</source>
        <translation>active, unacknowledged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>activa reconocida</source>
        <translation>active, acknowledged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>vuelta a normal sin reconocer</source>
        <translation>returned, unacknowledged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>inhibida</source>
        <translation>shelved</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>reconocer</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>inhibir</source>
        <translation>shelve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>alta</source>
        <translation>high</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>media</source>
        <translation>medium</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>baja</source>
        <translation>low</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>inicio del programa</source>
        <translation>program start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>fin del programa</source>
        <translation>program exit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>selector</source>
        <translation>selector</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>entrada</source>
        <translation>input</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>calidad</source>
        <translation>grade</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>escritura Modbus descartada</source>
        <translation>Modbus write dropped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>inicio de grabación</source>
        <translation>recording start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>fin de grabación</source>
        <translation>recording end</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>inicio de reproducción</source>
        <translation>replay start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>fin de reproducción</source>
        <translation>replay end</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pila llena</source>
        <translation>pile full</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pila en descarga</source>
        <translation>pile unloading</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pila en la salida</source>
        <translation>pile at the outfeed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>sucesos perdidos</source>
        <translation>events lost</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>alarma</source>
        <translation>alarm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>desborde de escaneo</source>
        <translation>scan overrun</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>reloj adelantado</source>
        <translation>clock ahead</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>diario reabierto</source>
        <translation>journal reopened</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+22"/>
        <source>planta</source>
        <translation>plant</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>fallo</source>
        <translation>fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>forzado</source>
        <translation>forced</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>actuador</source>
        <translation>actuator</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>enlace de E/S remota</source>
        <translation>remote I/O link</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>estado de la máquina</source>
        <translation>machine state</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>aceptado</source>
        <translation>accepted</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>rechazado</source>
        <translation>refused</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>programa</source>
        <translation>program</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>panel del operador</source>
        <translation>operator panel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>panel de la tarjeta</source>
        <translation>DAQ panel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modbus</source>
        <translation>Modbus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>escenario</source>
        <translation>scenario</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>reproducción</source>
        <translation>replay</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MQTT</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>máquina</source>
        <translation>machine</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>controlador remoto</source>
        <translation>remote controller</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>pulsar MARCHA</source>
        <translation>press RUN</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pulsar PARO</source>
        <translation>press HALT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pulsar el selector</source>
        <translation>press the selector</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PARO está pulsado</source>
        <translation>HALT is engaged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MARCHA pulsado</source>
        <translation>RUN engaged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MARCHA suelto</source>
        <translation>RUN released</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PARO pulsado</source>
        <translation>HALT engaged</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PARO suelto</source>
        <translation>HALT released</translation>
    </message>
</context>
<context>
    <name>IdentidadMaquina</name>
    <message>
        <location filename="../src/gui/turnos_ajustes.cpp" line="+194"/>
        <source>nº %1</source>
        <translation>no. %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>línea %1</source>
        <translation>line %1</translation>
    </message>
</context>
<context>
    <name>InformePdf</name>
    <message>
        <location filename="../src/gui/informe_pdf.cpp" line="+160"/>
        <location line="+220"/>
        <location line="+275"/>
        <source>Informe de producción</source>
        <translation>Production report</translation>
    </message>
    <message>
        <location line="-488"/>
        <source>Informe de producción del día %1</source>
        <translation>Production report of the day %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Periodo: del %1 al %2</source>
        <translation>Period: from %1 to %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Turnos desde las %1</source>
        <translation>Shifts from %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>OEE %1 (A %2 · P %3 · Q %4); en producción %5 de %6 planificadas; paradas %7</source>
        <translation>OEE %1 (A %2 · P %3 · Q %4); producing %5 of %6 planned; stops %7</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Tiempo perdido por causa: %1</source>
        <translation>Time lost by cause: %1</translation>
    </message>
    <message>
        <location line="+33"/>
        <location line="+183"/>
        <source>Turno</source>
        <translation>Shift</translation>
    </message>
    <message>
        <location line="-180"/>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apil. %1</source>
        <translation>Stacker %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pilas llenas</source>
        <translation>Piles full</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pilas descargadas</source>
        <translation>Piles unloaded</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+179"/>
        <source>Disp.</source>
        <translation>Avail.</translation>
    </message>
    <message>
        <location line="-179"/>
        <location line="+179"/>
        <source>Rend.</source>
        <translation>Perf.</translation>
    </message>
    <message>
        <location line="-179"/>
        <location line="+179"/>
        <source>Cal.</source>
        <translation>Qual.</translation>
    </message>
    <message>
        <location line="-179"/>
        <location line="+179"/>
        <source>OEE</source>
        <translation>OEE</translation>
    </message>
    <message>
        <location line="-179"/>
        <location line="+179"/>
        <source>Paradas</source>
        <translation>Stops</translation>
    </message>
    <message>
        <location line="-139"/>
        <source>… y %1 turnos más</source>
        <translation>… and %1 more shifts</translation>
    </message>
    <message>
        <location line="-19"/>
        <location line="+24"/>
        <location line="+495"/>
        <source>Total del periodo</source>
        <translation>Period total</translation>
    </message>
    <message>
        <location line="-474"/>
        <source>Azulejos por hora</source>
        <translation>Tiles per hour</translation>
    </message>
    <message>
        <location line="+92"/>
        <source>Sucesos del periodo, continuación (página %1 de %2)</source>
        <translation>Events of the period, continued (page %1 of %2)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Tiempo en cada estado y paradas por causa, por turno (página %1 de %2)</source>
        <translation>Time in each state and stops by cause, per shift (page %1 of %2)</translation>
    </message>
    <message>
        <location line="+124"/>
        <source>Periodo: del %1 al %2 · impreso el %3 · página %4 de %5</source>
        <translation>Period: from %1 to %2 · printed on %3 · page %4 of %5</translation>
    </message>
    <message>
        <location line="+150"/>
        <source>PRIMERA</source>
        <translation>FIRST</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>SEGUNDA</source>
        <translation>SECOND</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TERCERA</source>
        <translation>THIRD</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>DESCARTE</source>
        <translation>DISCARD</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>PARO del operario</source>
        <translation>The operator&apos;s HALT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Falta de azulejos</source>
        <translation>Starved of tiles</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bloqueo: apiladores llenos o salida detenida</source>
        <translation>Blocked: stackers full or the outfeed stopped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Simulación detenida</source>
        <translation>Simulation stopped</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea sin MARCHA</source>
        <translation>Line without RUN</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programa cerrado</source>
        <translation>Program not running</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repetición en la ventana</source>
        <translation>Replay in the window</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Escenario</source>
        <translation>Scenario</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modelo de planta</source>
        <translation>Plant model</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Controlador remoto</source>
        <translation>Remote controller</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Alarma %1</source>
        <translation>Alarm %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Parada</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Reposo</source>
        <translation>Idle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Producción</source>
        <translation>Execute</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Retenida</source>
        <translation>Held</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Suspendida</source>
        <translation>Suspended</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fallo</source>
        <translation>Aborted</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Sin tiempo de parada</source>
        <translation>No down time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aún no ha empezado</source>
        <translation>Not yet begun</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Causa</source>
        <translation>Cause</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Veces</source>
        <translation>Times</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tiempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>% de la parada</source>
        <translation>% of down time</translation>
    </message>
    <message>
        <location line="-314"/>
        <source>Sucesos del periodo: %1</source>
        <translation>Events of the period: %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hora</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Suceso</source>
        <translation>Event</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Resultado</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Origen</source>
        <translation>Source</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Texto</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>… y %1 más</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/gui/mainwindow.ui" line="+14"/>
        <source>Control</source>
        <translation>Control</translation>
    </message>
    <message>
        <location line="+18"/>
        <location filename="../src/gui/mainwindow.cpp" line="+605"/>
        <location filename="../src/gui/teclado.cpp" line="+66"/>
        <source>MARCHA</source>
        <translation>RUN</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../src/gui/mainwindow.cpp" line="+14"/>
        <location filename="../src/gui/teclado.cpp" line="+5"/>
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
        <location line="+76"/>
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
        <location line="+17"/>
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
        <location filename="../src/gui/mainwindow.cpp" line="+26"/>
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
        <location line="+4"/>
        <source>iconProduccion</source>
        <translation>Production</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Producción</source>
        <translation>Production</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+1"/>
        <source>Modo planta</source>
        <translation>Plant mode</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>iconLED</source>
        <translation>Status lamp</translation>
    </message>
    <message>
        <location filename="../src/gui/mainwindow.cpp" line="-550"/>
        <source>ziral 2.0</source>
        <translation>ziral 2.0</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>Inicio aplicación ziral 2.0</source>
        <translation>ziral 2.0 application started</translation>
    </message>
    <message>
        <location filename="../src/gui/vistasupervision.cpp" line="+92"/>
        <location line="+331"/>
        <source>Calidad azulejo: ...</source>
        <translation>Tile quality: ...</translation>
    </message>
    <message>
        <location line="-273"/>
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
        <location filename="../src/gui/mainwindow.cpp" line="-202"/>
        <source>MARCHA ignorado: PARO está pulsado</source>
        <translation>RUN ignored: HALT is engaged</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Modo planta: la planta mueve la máquina y juega las entradas; una línea conmutada queda forzada</source>
        <translation>Plant mode: the plant moves the machine and plays the inputs; a line toggled is forced</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Modo manual: las entradas se juegan a mano</source>
        <translation>Manual mode: the inputs are played by hand</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>No hay carpeta img/ en %1: la máquina se dibuja sin sus imágenes</source>
        <translation>No img/ folder in %1: the machine is drawn without its pictures</translation>
    </message>
    <message>
        <location line="+327"/>
        <source>START! simulación proceso...</source>
        <translation>START! process simulation...</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>simulación proceso... STOP!</source>
        <translation>process simulation... STOP!</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>¡Proceso en MARCHA!</source>
        <translation>Process RUNNING!</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>¡Proceso PARADO!</source>
        <translation>Process HALTED!</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Modo funcionamiento proceso: MANUAL</source>
        <translation>Process operating mode: MANUAL</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modo funcionamiento proceso: AUTO</source>
        <translation>Process operating mode: AUTO</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>La línea está en marcha: salir la para y cierra el programa.</source>
        <translation>The line is running: quitting stops it and closes the program.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parar y salir</source>
        <translation>Stop and quit</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Acerca de ziral 2.0</source>
        <translation>About ziral 2.0</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;b&gt;ziral 2.0&lt;/b&gt; aplicación para el control y supervisión de una máquina de apilado y clasificado de una línea de producción industrial del sector cerámico.</source>
        <translation>&lt;b&gt;ziral 2.0&lt;/b&gt; application for the control and supervision of a stacking and sorting machine of an industrial production line in the ceramic sector.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>La ventana de producción no se puede abrir: %1.</source>
        <translation>The production window cannot be opened: %1.</translation>
    </message>
    <message>
        <location filename="../src/gui/teclado.cpp" line="-40"/>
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
        <source>Modo planta: la planta mueve la máquina y juega las entradas; una línea conmutada en la tarjeta o por Modbus queda forzada. Otra vez, modo manual</source>
        <translation>Plant mode: the plant moves the machine and plays the inputs; a line toggled in the DAQ card or by Modbus is forced. Again, manual mode</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Abre la ventana de producción: las cifras, el gráfico por horas y los eventos del turno actual o de un turno o un día anteriores</source>
        <translation>Opens the production window: the figures, the hourly chart and the events of the current shift or of an earlier shift or day</translation>
    </message>
    <message>
        <location line="+4"/>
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
        <location line="+46"/>
        <source>Muestra la última orden del operador: verde MARCHA, rojo PARO</source>
        <translation>Shows the operator&apos;s last command: green RUN, red HALT</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>apagado</source>
        <translation>off</translation>
    </message>
    <message>
        <location line="+86"/>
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
    <name>PlantaVentana</name>
    <message>
        <location filename="../src/gui/planta_ventana.cpp" line="+46"/>
        <source>Línea fija en ON</source>
        <translation>Line stuck ON</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea fija en OFF</source>
        <translation>Line stuck OFF</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea que llega %1 s tarde</source>
        <translation>Line %1 s late</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Línea que no llega nunca</source>
        <translation>Line that never comes</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 fija en ON</source>
        <translation>%1 stuck ON</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 fija en OFF</source>
        <translation>%1 stuck OFF</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 llega %2 s tarde</source>
        <translation>%1 %2 s late</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 no llega nunca</source>
        <translation>%1 never comes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>azulejo atascado antes de fc%1</source>
        <translation>tile jammed before fc%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>salida bloqueada</source>
        <translation>outfeed blocked</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>avalancha de azulejos</source>
        <translation>flood of tiles</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Fallo no inyectado (%1): %2</source>
        <translation>Fault not injected (%1): %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fallo inyectado: %1</source>
        <translation>Fault injected: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fallo inyectado: %1 (actúa en modo planta)</source>
        <translation>Fault injected: %1 (it acts in plant mode)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Ningún fallo activo</source>
        <translation>No active fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No hay ningún fallo inyectado</source>
        <translation>No fault is injected</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Quitar: %1</source>
        <translation>Clear: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quita el fallo %1: la planta vuelve a su física</source>
        <translation>Clears the fault %1: the plant goes back to its physics</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fallo quitado: %1</source>
        <translation>Fault cleared: %1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>%1: %2: «%3»: %4</source>
        <translation>%1: %2: &apos;%3&apos;: %4</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>se espera true o false</source>
        <translation>true or false expected</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>clave desconocida</source>
        <translation>unknown key</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Fallos</source>
        <translation>Faults</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+13"/>
        <location line="+9"/>
        <source>Inyecta el fallo: %1</source>
        <translation>Injects the fault: %1</translation>
    </message>
    <message>
        <location line="-17"/>
        <source>Azulejo atascado</source>
        <translation>Tile jammed</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Antes de fc%1</source>
        <translation>Before fc%1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Fallos activos</source>
        <translation>Active faults</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Quitar todos los fallos</source>
        <translation>Clear all faults</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quita todos los fallos inyectados</source>
        <translation>Clears every injected fault</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fallos quitados: %1</source>
        <translation>Faults cleared: %1</translation>
    </message>
</context>
<context>
    <name>Produccion</name>
    <message>
        <location filename="../src/gui/produccion_carga.cpp" line="+50"/>
        <source>no se encuentra su módulo (%1)</source>
        <translation>its module is not found (%1)</translation>
    </message>
</context>
<context>
    <name>ProduccionEstados</name>
    <message>
        <location filename="../src/gui/produccion/produccion_estados.cpp" line="+79"/>
        <source>Estados y OEE por turno</source>
        <translation>States and OEE per shift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>horas</source>
        <translation>hours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OEE (%)</source>
        <translation>OEE (%)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>turno</source>
        <translation>shift</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OEE</source>
        <translation>OEE</translation>
    </message>
</context>
<context>
    <name>ProduccionEventos</name>
    <message>
        <location filename="../src/gui/produccion/produccion_eventos.cpp" line="+11"/>
        <source>Hora</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tipo</source>
        <translation>Kind</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resultado</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Origen</source>
        <translation>Source</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Texto</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>, línea %1</source>
        <translation>, line %1</translation>
    </message>
</context>
<context>
    <name>ProduccionGrafico</name>
    <message>
        <location filename="../src/gui/produccion/produccion_grafico.cpp" line="+74"/>
        <source>Azulejos por hora</source>
        <translation>Tiles per hour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>azulejos</source>
        <translation>tiles</translation>
    </message>
</context>
<context>
    <name>TarjetaDatos</name>
    <message>
        <location filename="../src/gui/simTDdialog.cpp" line="+122"/>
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
        <source>la tarjeta</source>
        <translation>the DAQ card panel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>un cliente Modbus</source>
        <translation>a Modbus client</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>un escenario</source>
        <translation>a scenario</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>el panel del operador</source>
        <translation>the operator panel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>el programa</source>
        <translation>the program</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1, forzada</source>
        <translation>%1, forced</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Forzada a %1 por %2; Supr la libera</source>
        <translation>Forced %1 by %2; Delete releases it</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>%1, sin conectar</source>
        <translation>%1, not wired</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Línea %1 de la tarjeta, sin señal en esta máquina</source>
        <translation>Card line %1, no signal on this machine</translation>
    </message>
    <message>
        <location line="+105"/>
        <source>Liberar %1</source>
        <translation>Release %1</translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+2"/>
        <source>Liberar todas</source>
        <translation>Release all</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Libera todas las líneas forzadas (Ctrl+Supr)</source>
        <translation>Releases every forced line (Ctrl+Delete)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Libera todas las líneas forzadas: la planta vuelve a jugarlas. Atajo: Ctrl+Supr</source>
        <translation>Releases every forced line: the plant plays them again. Shortcut: Ctrl+Delete</translation>
    </message>
    <message>
        <location line="-189"/>
        <source>Línea %1 de la tarjeta: %2. La tecla Espacio la conmuta</source>
        <translation>Card line %1: %2. The Space key toggles it</translation>
    </message>
    <message>
        <location line="+152"/>
        <source>Tarjeta de Adquisición de Datos</source>
        <translation>Data Acquisition Card</translation>
    </message>
</context>
<context>
    <name>VentanaGrafcet</name>
    <message>
        <location filename="../src/gui/grafcet/ventanagrafcet.cpp" line="+66"/>
        <source>Grafcet</source>
        <translation>Grafcet</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Archivo</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exportar PLCopen XML…</source>
        <translation>Export PLCopen XML…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Escribe los nueve diagramas como proyecto PLCopen TC6 XML</source>
        <translation>Writes the nine charts as a PLCopen TC6 XML project</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exportar PLCopen XML</source>
        <translation>Export PLCopen XML</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PLCopen XML (*.xml);;Todos (*)</source>
        <translation>PLCopen XML (*.xml);;All (*)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Diagrama:</source>
        <translation>Chart:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Etapa marcada: rellena y con su marca (punto). Transición franqueada en el último escaneo: barra naranja con flecha. Con la etapa de origen marcada, cada literal lleva ✓ si se cumple o ✗ en negrita si bloquea. Pulse una transición para ver sus literales.</source>
        <translation>Marked stage: filled, with its token (dot). Transition fired in the last scan: orange bar with an arrow. With the source stage marked, each literal carries ✓ when it holds or a bold ✗ when it blocks. Click a transition to see its literals.</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Diagrama</source>
        <translation>Chart</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>El diagrama que se muestra, o todos</source>
        <translation>The chart shown, or all of them</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diagramas Grafcet</source>
        <translation>Grafcet charts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Las flechas eligen la transición siguiente o la anterior y muestran sus literales; Escape no elige ninguna. Ctrl+más y Ctrl+menos cambian el tamaño, Ctrl+0 los muestra enteros</source>
        <translation>The arrows pick the next or the previous transition and show its literals; Escape picks none. Ctrl+plus and Ctrl+minus change the size, Ctrl+0 shows them whole</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Literales de la transición</source>
        <translation>Literals of the transition</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cada literal de la transición elegida con su valor actual y si se cumple</source>
        <translation>Each literal of the transition picked with its current value and whether it holds</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cronograma</source>
        <translation>Chronogram</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Las señales del diagrama en los últimos 30 s. Las flechas llevan el cursor un escaneo atrás o adelante (con Mayúsculas, diez); Inicio y Fin al primero y al último; Escape lo quita</source>
        <translation>The chart&apos;s signals over the last 30 s. The arrows move the cursor a scan back or forward (with Shift, ten); Home and End to the first and the last; Escape takes it away</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>&amp;Ver</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Ampliar</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reducir</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ajustar a la ventana</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tamaño real</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>Exportación PLCopen fallida: %1</source>
        <translation>PLCopen export failed: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Diagramas exportados a %1 (PLCopen XML)</source>
        <translation>Charts exported to %1 (PLCopen XML)</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>&lt;p&gt;Pulse la barra o el texto de una transición para ver sus literales con los valores actuales del almacén.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Click the bar or the text of a transition to see its literals with the store&apos;s current values.&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;: transición E%2 &amp;rarr; E%3&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;%1&lt;/b&gt;: transition E%2 &amp;rarr; E%3&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;p&gt;Validada: la etapa E%1 está marcada.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Enabled: stage E%1 is marked.&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;p&gt;No validada: la etapa E%1 no está marcada.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Not enabled: stage E%1 is not marked.&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;table cellspacing=&apos;0&apos; cellpadding=&apos;3&apos; border=&apos;1&apos;&gt;&lt;tr&gt;&lt;th&gt;Literal&lt;/th&gt;&lt;th&gt;Valor actual&lt;/th&gt;&lt;th&gt;Estado&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;table cellspacing=&apos;0&apos; cellpadding=&apos;3&apos; border=&apos;1&apos;&gt;&lt;tr&gt;&lt;th&gt;Literal&lt;/th&gt;&lt;th&gt;Current value&lt;/th&gt;&lt;th&gt;State&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 s desde la activación (TIM%2)</source>
        <translation>%1 s since activation (TIM%2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>parada franqueada en esta evaluación</source>
        <translation>stop fired in this evaluation</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ninguna parada</source>
        <translation>no stop</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&lt;span style=&apos;color:#007d28&apos;&gt;✓ se cumple&lt;/span&gt;</source>
        <translation>&lt;span style=&apos;color:#007d28&apos;&gt;✓ holds&lt;/span&gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;b style=&apos;color:#be0000&apos;&gt;✗ bloquea&lt;/b&gt;</source>
        <translation>&lt;b style=&apos;color:#be0000&apos;&gt;✗ blocks&lt;/b&gt;</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&lt;p&gt;La receptividad se cumple.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The receptivity holds.&lt;/p&gt;</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>&lt;p&gt;La receptividad no se cumple.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The receptivity does not hold.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>VentanaProduccion</name>
    <message>
        <location filename="../src/gui/produccion/produccion.cpp" line="+46"/>
        <source>Por calidad</source>
        <translation>By grade</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Por apilador</source>
        <translation>By stacker</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pilas</source>
        <translation>Piles</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Apilador 1</source>
        <translation>Stacker 1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apilador 2</source>
        <translation>Stacker 2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apilador 3</source>
        <translation>Stacker 3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apilador 4</source>
        <translation>Stacker 4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apilador 5</source>
        <translation>Stacker 5</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apilador 6</source>
        <translation>Stacker 6</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Completas</source>
        <translation>Completed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Descargadas</source>
        <translation>Unloaded</translation>
    </message>
    <message>
        <location line="+232"/>
        <source>Producción</source>
        <translation>Production</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>El turno actual en directo, o un turno o un día anterior</source>
        <translation>The current shift live, or an earlier shift or day</translation>
    </message>
    <message>
        <location line="-55"/>
        <source>Periodo</source>
        <translation>Period</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Producción — %1</source>
        <translation>Production — %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>La máquina</source>
        <translation>The machine</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Todas las fuentes</source>
        <translation>All sources</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cuenta la producción de la máquina, o también la de las repeticiones, los escenarios, la planta y los controladores remotos</source>
        <translation>Counts the machine&apos;s production, or also that of replays, scenarios, the plant and remote controllers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fuentes de la producción</source>
        <translation>Sources of production</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rendimiento (OEE)</source>
        <translation>Effectiveness (OEE)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>&amp;Tipo:</source>
        <translation>&amp;Kind:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tipo de evento</source>
        <translation>Event kind</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Buscar en los eventos</source>
        <translation>Search the events</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eventos del periodo</source>
        <translation>Events of the period</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Azulejos por hora y calidad</source>
        <translation>Tiles per hour and grade</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Horas en cada estado y OEE de cada turno</source>
        <translation>Hours in each state and OEE of each shift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Azulejos por &amp;hora</source>
        <translation>Tiles per &amp;hour</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Estados y OEE por turno</source>
        <translation>&amp;States and OEE per shift</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exportar &amp;CSV…</source>
        <translation>Export &amp;CSV…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Escribe las cifras del periodo, un turno por línea, en un fichero CSV</source>
        <translation>Writes the period&apos;s figures, one shift a line, to a CSV file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guardar &amp;PDF…</source>
        <translation>Save &amp;PDF…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guarda el informe del periodo en una página PDF</source>
        <translation>Saves the period&apos;s report as a one-page PDF</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Imprimir…</source>
        <translation>P&amp;rint…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Imprime el informe del periodo en una página</source>
        <translation>Prints the period&apos;s report on one page</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Turno actual, en directo: %1</source>
        <translation>Current shift, live: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Día %1</source>
        <translation>Day %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turno %1: %2</source>
        <translation>Shift %1: %2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>El diario empieza antes: la lista ofrece los días más recientes, hasta %1 turnos.</source>
        <translation>The journal starts earlier: the list offers the latest days, up to %1 shifts.</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Este programa no tiene diario abierto, así que no hay producción que mostrar.</source>
        <translation>This program has no journal open, so there is no production to show.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Sin datos de producción: %1.</source>
        <translation>No production figures: %1.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>En directo; leído a las %1</source>
        <translation>Live; read at %1</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Disponibilidad</source>
        <translation>Availability</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rendimiento</source>
        <translation>Performance</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calidad</source>
        <translation>Quality</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OEE</source>
        <translation>OEE</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>En producción / planificado</source>
        <translation>Producing / planned</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paradas</source>
        <translation>Stops</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tiempo perdido por causa:</source>
        <translation>Time lost by cause:</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Aparte, de otras fuentes: %1 azulejos</source>
        <translation>Apart, from other sources: %1 tiles</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Informe de producción: %1</source>
        <translation>Production report: %1</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Exportar CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ficheros CSV (*.csv);;Todos los ficheros (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exportado a %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Guardar PDF</source>
        <translation>Save PDF</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ficheros PDF (*.pdf);;Todos los ficheros (*)</source>
        <translation>PDF files (*.pdf);;All files (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guardado en %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Imprimir el informe</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Imprimir</source>
        <translation>Print</translation>
    </message>
</context>
<context>
    <name>configDialog</name>
    <message>
        <location filename="../src/gui/configdialog.ui" line="+6"/>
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
<context>
    <name>diagramas</name>
    <message>
        <location filename="../src/core/diagramas.cpp" line="+93"/>
        <source>Cinta de entrada: lleva cada azulejo por la inspección y los apiladores</source>
        <translation>Infeed conveyor: carries each tile past the inspection point and the stackers</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cinta de entrada parada</source>
        <translation>Infeed conveyor stopped</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cinta en marcha, esperando un azulejo en el punto de inspección</source>
        <translation>Conveyor running, waiting for a tile at the inspection point</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Azulejo en el punto de inspección, cinta en marcha</source>
        <translation>Tile at the inspection point, conveyor running</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Esperando un azulejo de su calidad delante del apilador</source>
        <translation>Waiting for a tile of its grade in front of the stacker</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empujador fuera: el azulejo pasa al apilador (etapa temporizada)</source>
        <translation>Pusher out: the tile goes onto the stacker (timed stage)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empujador recogido: se comprueba el contador de la pila</source>
        <translation>Pusher back: the pile&apos;s counter is checked</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pila llena: el apilador baja con ella hasta su final inferior</source>
        <translation>Pile full: the stacker goes down with it to its lower limit</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>La pila queda en la cinta de salida; el apilador sube hasta su final superior</source>
        <translation>The pile is left on the outfeed conveyor; the stacker goes up to its upper limit</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Contadores a cero y motor del apilador parado</source>
        <translation>Counters to zero and the stacker&apos;s motor stopped</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Apilador 1: primera calidad, mientras su pila tiene sitio</source>
        <translation>Stacker 1: first grade, while its pile has room</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apilador 2: primera calidad, mientras la pila del apilador 1 está llena</source>
        <translation>Stacker 2: first grade, while stacker 1&apos;s pile is full</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apilador 3: segunda calidad, mientras su pila tiene sitio</source>
        <translation>Stacker 3: second grade, while its pile has room</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apilador 4: segunda calidad, mientras la pila del apilador 3 está llena</source>
        <translation>Stacker 4: second grade, while stacker 3&apos;s pile is full</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apilador 5: tercera calidad, mientras su pila tiene sitio</source>
        <translation>Stacker 5: third grade, while its pile has room</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apilador 6: tercera calidad, mientras la pila del apilador 5 está llena</source>
        <translation>Stacker 6: third grade, while stacker 5&apos;s pile is full</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Empujador de descarte: saca de la línea los azulejos de descarte</source>
        <translation>Discard pusher: takes the discarded tiles off the line</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Esperando un azulejo de descarte</source>
        <translation>Waiting for a discarded tile</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empujador de descarte fuera (etapa temporizada)</source>
        <translation>Discard pusher out (timed stage)</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Cinta de salida: se lleva cada pila llena hasta el final de la cinta</source>
        <translation>Outfeed conveyor: carries each full pile to the end of the conveyor</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cinta de salida parada, esperando una pila</source>
        <translation>Outfeed conveyor stopped, waiting for a pile</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>La cinta de salida lleva la pila del apilador 1</source>
        <translation>The outfeed conveyor carries stacker 1&apos;s pile</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>La cinta de salida lleva la pila del apilador 2</source>
        <translation>The outfeed conveyor carries stacker 2&apos;s pile</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>La cinta de salida lleva la pila del apilador 3</source>
        <translation>The outfeed conveyor carries stacker 3&apos;s pile</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>La cinta de salida lleva la pila del apilador 4</source>
        <translation>The outfeed conveyor carries stacker 4&apos;s pile</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>La cinta de salida lleva la pila del apilador 5</source>
        <translation>The outfeed conveyor carries stacker 5&apos;s pile</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>La cinta de salida lleva la pila del apilador 6</source>
        <translation>The outfeed conveyor carries stacker 6&apos;s pile</translation>
    </message>
</context>
</TS>
