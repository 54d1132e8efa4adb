-- Random host data for comparing the report's queries with their plain readings: rules
-- listed twice, materials with several products or none, a product in two ICMS groups, a
-- UF in two regions, companies, states, materials, rule items and categories listed twice,
-- dates on a month's first and last midnights and after, across years, at the midnights
-- when Brazil's daylight saving began (2014-2018, local times that did not exist) and in
-- the hour repeated when it ended, every status, zero, negative and null amounts,
-- classified lines of other years and kinds, duplicated stored rows.
-- The host's contract does not forbid repeated rows in its registers and rule tables, so
-- the generator drops the keys that forbid them here.
-- teste.gerar_aleatorio(seed, lines) replaces everything; the same seed gives the same data.

SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS teste;

-- A day around 2026: often a month's last, first or second day; at midnight, a second later,
-- a second before the next midnight or any time.
CREATE FUNCTION teste.data_recente() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$
    SELECT dia + CASE WHEN r < 0.45 THEN interval '0'
                      WHEN r < 0.55 THEN interval '1 second'
                      WHEN r < 0.62 THEN interval '1 day' - interval '1 second'
                      ELSE floor(random() * 86400) * interval '1 second' END
      FROM (SELECT CASE WHEN q < 0.25
                        -- the last day of a month
                        THEN date_trunc('month', timestamp '2025-12-01'
                                                 + floor(random() * 14) * interval '1 month')
                             + interval '1 month' - interval '1 day'
                        WHEN q < 0.31
                        -- the first or second day of 2026, where a year read by months begins
                        THEN timestamp '2026-01-01' + floor(random() * 2) * interval '1 day'
                        WHEN q < 0.37
                        -- the first or second day of a month
                        THEN date_trunc('month', timestamp '2025-12-01'
                                                 + floor(random() * 14) * interval '1 month')
                             + floor(random() * 2) * interval '1 day'
                        ELSE timestamp '2025-12-20' + floor(random() * 390) * interval '1 day'
                   END AS dia,
                   random() AS r
              FROM (SELECT random() AS q) e) d
$$;

-- A time in 2014-2018, when Brazil still had daylight saving.
CREATE FUNCTION teste.data_antiga() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$
    SELECT CASE WHEN r < 0.2
                -- the midnight when daylight saving began
                THEN (ARRAY[timestamp '2014-10-19', timestamp '2015-10-18',
                            timestamp '2016-10-16', timestamp '2017-10-15',
                            timestamp '2018-11-04'])[1 + floor(random() * 5)::integer]
                WHEN r < 0.35
                -- the hour repeated when it ended
                THEN (ARRAY[timestamp '2014-02-15 23:00', timestamp '2015-02-21 23:00',
                            timestamp '2016-02-20 23:00', timestamp '2017-02-18 23:00',
                            timestamp '2018-02-17 23:00'])[1 + floor(random() * 5)::integer]
                     + floor(random() * 3600) * interval '1 second'
                WHEN r < 0.5
                -- a month's first midnight
                THEN timestamp '2014-01-01' + floor(random() * 60) * interval '1 month'
                WHEN r < 0.65
                -- a month's last midnight
                THEN timestamp '2014-01-01' + floor(random() * 60) * interval '1 month'
                     + interval '1 month' - interval '1 day'
                ELSE timestamp '2014-01-01' + floor(random() * 1826) * interval '1 day'
                     + CASE WHEN random() < 0.5 THEN interval '0'
                            ELSE floor(random() * 86400) * interval '1 second' END
           END
      FROM (SELECT random() AS r) d
$$;

-- Most lines around 2026, the others in the daylight-saving years.
CREATE FUNCTION teste.data_aleatoria() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$
    SELECT CASE WHEN random() < 0.6 THEN teste.data_recente() ELSE teste.data_antiga() END
$$;

CREATE FUNCTION teste.valor_aleatorio(p_nulo double precision, p_zero double precision)
RETURNS numeric
LANGUAGE sql VOLATILE AS $$
    SELECT CASE WHEN r < p_nulo THEN NULL
                WHEN r < p_nulo + p_zero THEN 0
                WHEN r < p_nulo + p_zero + 0.05 THEN -round((random() * 300)::numeric, 2)
                ELSE round((random() * 5000)::numeric, 2) END
      FROM (SELECT random() AS r) x
$$;

CREATE FUNCTION teste.gerar_aleatorio(p_semente double precision, p_linhas integer) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM setseed(p_semente);
    PERFORM set_config('client_min_messages', 'warning', true);
    -- keys that would forbid repeated rows; their foreign keys go with them
    ALTER TABLE brexo_fis.empresa DROP CONSTRAINT IF EXISTS empresa_pkey CASCADE;
    ALTER TABLE brexo_mat.estado DROP CONSTRAINT IF EXISTS estado_pkey CASCADE;
    ALTER TABLE brexo_mat.material DROP CONSTRAINT IF EXISTS material_pkey CASCADE;
    ALTER TABLE brexo_ven.produto DROP CONSTRAINT IF EXISTS produto_pkey CASCADE;
    ALTER TABLE brexo_ven.item_grupo_icms DROP CONSTRAINT IF EXISTS item_grupo_icms_pkey CASCADE;
    ALTER TABLE brexo_fis.estorno_categoria_escriturada
        DROP CONSTRAINT IF EXISTS estorno_categoria_escriturada_pkey CASCADE;
    ALTER TABLE brexo_fis.estorno_categoria_devolucao
        DROP CONSTRAINT IF EXISTS estorno_categoria_devolucao_pkey CASCADE;
    TRUNCATE brexo_fis.empresa, brexo_mat.regiao_uf, brexo_mat.estado, brexo_mat.material,
             brexo_ven.grupo_icms, brexo_ven.produto, brexo_ven.categoria_pedido,
             brexo_ven.item_grupo_icms, brexo_fis.categoria_entrada,
             brexo_fis.estorno_consumo_proprio, brexo_fis.estorno_faturamento_efetivo,
             brexo_fis.estorno_categoria_escriturada, brexo_fis.estorno_proprio_material_esc,
             brexo_fis.estorno_categoria_devolucao, brexo_fis.estorno_proprio_material_dev,
             brexo_fis.nota_fiscal_saida, brexo_fis.item_nota_fiscal_saida,
             brexo_fis.nota_fiscal_entrada, brexo_fis.item_nota_fiscal_entrada,
             brexo_fis.estorno_cred_prop_sai_benef, brexo_fis.memoria_calc_imposto_estornar,
             brexo_fis.estorno_ajuste_apuracao
             CASCADE;

    INSERT INTO brexo_fis.empresa (codigo_empresa, razao_social, cgc) VALUES
        (1, 'E1', 'A'), (2, 'E2', ' A '), (3, 'E3', 'B'), (4, 'E4', ''), (5, 'E5', NULL),
        (6, 'E6', '  '), (7, 'E7', 'B'),
        -- listed twice: 8 in the CNPJ group of 1 and 2, 9 alone
        (8, 'E8', 'A'), (8, 'E8 bis', 'A'), (9, 'E9', 'C'), (9, 'E9 bis', 'C');
    INSERT INTO brexo_mat.regiao_uf SELECT r, 'R' || r FROM generate_series(1, 3) r;
    -- S1 in two regions, S3 twice in one
    INSERT INTO brexo_mat.estado VALUES ('S1', 'S1', 1), ('S2', 'S2', 1), ('S3', 'S3', 2),
                                        ('S4', 'S4', 3), ('S5', 'S5', NULL), ('S1', 'S1 bis', 2),
                                        ('S3', 'S3 bis', 2);
    INSERT INTO brexo_ven.grupo_icms SELECT g, 'G' || g FROM generate_series(1, 3) g;
    INSERT INTO brexo_mat.material (codigo_material, descricao)
    SELECT m, 'Material ' || m FROM generate_series(1, 12) m;
    INSERT INTO brexo_ven.produto
    SELECT row_number() OVER (ORDER BY m, k), m, 'Produto ' || m || '-' || k,
           CASE WHEN random() < 0.1 THEN NULL ELSE 1 + floor(random() * 3) END
      FROM generate_series(1, 12) m, generate_series(1, 3) k
     WHERE random() < 0.45;
    -- some materials listed twice, some products in a second ICMS group
    INSERT INTO brexo_mat.material (codigo_material, descricao)
    SELECT codigo_material, descricao || ' bis' FROM brexo_mat.material
     WHERE random() < 0.2 OR codigo_material = 1;
    INSERT INTO brexo_ven.produto
    SELECT codigo_produto, codigo_material, descricao, 1 + COALESCE(sequencial_grupo_icms, 0) % 3
      FROM brexo_ven.produto
     WHERE random() < 0.2 OR codigo_produto = (SELECT min(codigo_produto) FROM brexo_ven.produto);
    INSERT INTO brexo_ven.categoria_pedido SELECT c, 100 + c, 'Pedido ' || c FROM generate_series(1, 5) c;
    INSERT INTO brexo_fis.categoria_entrada SELECT c, 200 + c, 'Entrada ' || c FROM generate_series(1, 4) c;
    INSERT INTO brexo_ven.item_grupo_icms
           (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino)
    SELECT row_number() OVER (ORDER BY g, c, d, k), g, c, d
      FROM generate_series(1, 3) g, generate_series(1, 5) c, generate_series(1, 3) d,
           generate_series(1, 2) k
     WHERE random() < 0.4;
    -- rule items listed twice, as they were or for another region
    INSERT INTO brexo_ven.item_grupo_icms
           (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, destino)
    SELECT sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido,
           CASE WHEN random() < 0.5 THEN destino ELSE 1 + destino % 3 END
      FROM brexo_ven.item_grupo_icms
     WHERE random() < 0.15
        OR sequencial_item_grupo_icms = (SELECT min(sequencial_item_grupo_icms)
                                           FROM brexo_ven.item_grupo_icms);

    INSERT INTO brexo_fis.estorno_consumo_proprio (sequencial_item_grupo_icms)
    SELECT sequencial_item_grupo_icms FROM brexo_ven.item_grupo_icms, generate_series(1, 2) k
     WHERE random() < 0.25;
    INSERT INTO brexo_fis.estorno_faturamento_efetivo (sequencial_item_grupo_icms)
    SELECT sequencial_item_grupo_icms FROM brexo_ven.item_grupo_icms, generate_series(1, 2) k
     WHERE random() < 0.3;
    INSERT INTO brexo_fis.estorno_categoria_escriturada (sequencial_categoria_entrada)
    SELECT c FROM generate_series(1, 4) c, generate_series(1, 2) k WHERE random() < 0.45;
    INSERT INTO brexo_fis.estorno_categoria_escriturada
    SELECT * FROM brexo_fis.estorno_categoria_escriturada
     WHERE random() < 0.2
        OR id_estorno_cat_escriturada = (SELECT min(id_estorno_cat_escriturada)
                                           FROM brexo_fis.estorno_categoria_escriturada);
    INSERT INTO brexo_fis.estorno_proprio_material_esc (id_estorno_cat_escriturada, codigo_material)
    SELECT id_estorno_cat_escriturada, m
      FROM brexo_fis.estorno_categoria_escriturada, generate_series(1, 12) m, generate_series(1, 2) k
     WHERE random() < 0.12;
    INSERT INTO brexo_fis.estorno_categoria_devolucao (sequencial_categoria_pedido)
    SELECT c FROM generate_series(1, 5) c, generate_series(1, 2) k WHERE random() < 0.35;
    INSERT INTO brexo_fis.estorno_categoria_devolucao
    SELECT * FROM brexo_fis.estorno_categoria_devolucao
     WHERE random() < 0.2
        OR id_estorno_cat_devolucao = (SELECT min(id_estorno_cat_devolucao)
                                         FROM brexo_fis.estorno_categoria_devolucao);
    INSERT INTO brexo_fis.estorno_proprio_material_dev (id_estorno_cat_devolucao, codigo_material)
    SELECT id_estorno_cat_devolucao, m
      FROM brexo_fis.estorno_categoria_devolucao, generate_series(1, 12) m, generate_series(1, 2) k
     WHERE random() < 0.12;

    -- documents of one to three lines
    INSERT INTO brexo_fis.nota_fiscal_saida
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_saida,
            situacao_nfe, uf_cliente)
    SELECT d, 1 + floor(random() * 9), d, 'NFE', '1', e.emissao,
           CASE WHEN random() < 0.05 THEN NULL
                WHEN random() < 0.5 THEN e.emissao
                ELSE date_trunc('day', e.emissao) + floor(random() * 3) * interval '1 day'
                     + CASE WHEN random() < 0.5 THEN interval '0' ELSE interval '9 hours' END END,
           (ARRAY['A', 'A', 'A', 'A', 'C', 'G', NULL, 'X'])[1 + floor(random() * 8)::integer],
           (ARRAY['S1', 'S2', 'S3', 'S4', 'S5', NULL])[1 + floor(random() * 6)::integer]
      FROM generate_series(1, GREATEST(p_linhas / 2, 1)) d
     CROSS JOIN LATERAL (SELECT teste.data_aleatoria() AS emissao, d AS x) e;
    INSERT INTO brexo_fis.item_nota_fiscal_saida
           (id_nota_fiscal, sequencial_item, sequencial_categoria_pedido, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    SELECT n.id_nota_fiscal, k,
           CASE WHEN random() < 0.05 THEN NULL ELSE 1 + floor(random() * 5) END,
           CASE WHEN random() < 0.05 THEN NULL ELSE 1 + floor(random() * 12) END,
           floor(random() * 40),
           (ARRAY['Arroz', 'Feijão', 'Óleo', NULL])[1 + floor(random() * 4)::integer],
           5101, '000',
           teste.valor_aleatorio(0.03, 0.05), teste.valor_aleatorio(0.04, 0.2),
           (ARRAY[18, 12, 7, NULL])[1 + floor(random() * 4)::integer],
           (ARRAY[0, 33.3333, NULL])[1 + floor(random() * 3)::integer],
           teste.valor_aleatorio(0.04, 0.1)
      FROM brexo_fis.nota_fiscal_saida n
     CROSS JOIN LATERAL generate_series(1, 1 + floor(random() * 3)::integer + 0 * n.id_nota_fiscal::integer) k;

    INSERT INTO brexo_fis.nota_fiscal_entrada
           (id_nota_fiscal, codigo_empresa, documento, especie, serie, data_emissao, data_entrada,
            situacao_nfe)
    SELECT d, 1 + floor(random() * 9), d, 'NFE', '1', e.emissao,
           CASE WHEN random() < 0.05 THEN NULL
                WHEN random() < 0.3 THEN e.emissao
                ELSE date_trunc('day', e.emissao) + floor(random() * 5) * interval '1 day'
                     + CASE WHEN random() < 0.6 THEN interval '0' ELSE interval '14 hours' END END,
           (ARRAY['A', 'A', 'A', 'C', 'G', NULL])[1 + floor(random() * 6)::integer]
      FROM generate_series(1, GREATEST(p_linhas / 4, 1)) d
     CROSS JOIN LATERAL (SELECT teste.data_aleatoria() AS emissao, d AS x) e;
    INSERT INTO brexo_fis.item_nota_fiscal_entrada
           (id_nota_fiscal, sequencial_item, sequencial_categoria_entrada, codigo_material,
            codigo_produto, descricao, cfop, cst_icms, valor_contabil, base_calculo_icms,
            aliquota_icms, aliquota_reducao_icms, valor_icms)
    SELECT n.id_nota_fiscal, k,
           CASE WHEN random() < 0.05 THEN NULL ELSE 1 + floor(random() * 4) END,
           CASE WHEN random() < 0.05 THEN NULL ELSE 1 + floor(random() * 12) END,
           NULL, (ARRAY['Trigo', 'Sal', 'Caixa'])[1 + floor(random() * 3)::integer], 1101, '000',
           teste.valor_aleatorio(0.03, 0.05), teste.valor_aleatorio(0.04, 0.2),
           (ARRAY[18, 12, NULL])[1 + floor(random() * 3)::integer], NULL,
           teste.valor_aleatorio(0.04, 0.1)
      FROM brexo_fis.nota_fiscal_entrada n
     CROSS JOIN LATERAL generate_series(1, 1 + floor(random() * 3)::integer + 0 * n.id_nota_fiscal::integer) k;

    -- classified lines, few documents and descriptions so that some agree in every column
    INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
           (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
            data_emissao, data_saida_entrada, categoria, sequencial_categoria_pedido,
            descricao_categoria_pedido, codigo_material, codigo_produto, descricao, cst_icms,
            cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms,
            valor_icms, escriturado, devolucao, consumo_proprio, faturamento)
    SELECT 1 + floor(random() * 9),
           -- normally the year and month of the exit or entry date, not always
           CASE WHEN random() < 0.7 THEN extract(year FROM d.emissao)
                ELSE (ARRAY[2015, 2016, 2025, 2026, 2026, 2027])[1 + floor(random() * 6)::integer] END,
           CASE WHEN random() < 0.6 THEN to_char(d.emissao, 'MM')
                ELSE lpad((1 + floor(random() * 12))::text, 2, '0') END,
           (ARRAY[0, 1, 2, 3, 0, 1, 2, 3, 5, NULL])[1 + floor(random() * 10)::integer],
           doc, doc, 'NFE', '1',
           CASE WHEN random() < 0.03 THEN NULL ELSE date_trunc('day', d.emissao) END, d.emissao,
           1, 1, 'Categoria', 1, 1,
           (ARRAY['Arroz', 'Feijão', NULL])[1 + floor(random() * 3)::integer], '000', 5101,
           teste.valor_aleatorio(0.05, 0.05), teste.valor_aleatorio(0.05, 0.1),
           (ARRAY[18, 12, 0, NULL])[1 + floor(random() * 4)::integer],
           (ARRAY[0, NULL])[1 + floor(random() * 2)::integer],
           teste.valor_aleatorio(0.05, 0.1),
           teste.valor_aleatorio(0.1, 0.3), teste.valor_aleatorio(0.1, 0.5),
           teste.valor_aleatorio(0.1, 0.3), teste.valor_aleatorio(0.1, 0.3)
      FROM generate_series(1, p_linhas) i
     CROSS JOIN LATERAL (SELECT teste.data_aleatoria() AS emissao,
                                1 + floor(random() * GREATEST(p_linhas / 6, 1)) AS doc, i AS x) d;
    INSERT INTO brexo_fis.estorno_cred_prop_sai_benef
           (codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
            data_emissao, data_saida_entrada, categoria, sequencial_categoria_pedido,
            descricao_categoria_pedido, codigo_material, codigo_produto, descricao, cst_icms,
            cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms,
            valor_icms, escriturado, devolucao, consumo_proprio, faturamento)
    SELECT codigo_empresa, ano, mes, tipo, id_nota_fiscal, documento, especie, serie,
           data_emissao, data_saida_entrada, categoria, sequencial_categoria_pedido,
           descricao_categoria_pedido, codigo_material, codigo_produto, descricao, cst_icms,
           cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms,
           valor_icms, escriturado, devolucao, consumo_proprio, faturamento
      FROM brexo_fis.estorno_cred_prop_sai_benef
     WHERE random() < 0.1;

    -- the calculation memory, some months stored twice
    INSERT INTO brexo_fis.memoria_calc_imposto_estornar
           (codigo_empresa, ano, mes, saidas_beneficiadas, media_saidas_beneficiadas,
            saidas_sem_retorno, media_saidas_sem_retorno, escriturado, devolucao, credito, fator,
            estorno, credito_apropriado)
    SELECT e, a, lpad(m::text, 2, '0'), teste.valor_aleatorio(0.05, 0.1),
           teste.valor_aleatorio(0.05, 0.1), teste.valor_aleatorio(0.05, 0.1),
           teste.valor_aleatorio(0.05, 0.1), teste.valor_aleatorio(0.05, 0.1),
           teste.valor_aleatorio(0.05, 0.1), teste.valor_aleatorio(0.05, 0.1),
           round((random() * 100)::numeric, 6), teste.valor_aleatorio(0.05, 0.1),
           teste.valor_aleatorio(0.05, 0.1)
      FROM generate_series(1, 9) e, generate_series(2014, 2027) a, generate_series(1, 12) m,
           generate_series(1, 2) k
     WHERE (a <= 2018 OR a >= 2025)
       AND random() < CASE k WHEN 1 THEN 0.5 ELSE 0.1 END;
END
$$;
